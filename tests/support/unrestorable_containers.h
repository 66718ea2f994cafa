#pragma once
// Containers whose bytes are sound but whose tree unprotect could not
// rebuild: verify and unprotect must both refuse every one of them, before
// anything is written.
#include <string>
#include <vector>

struct Unrestorable_Case {
  const char* what;
  bool legacy;       // legacy format (no host names) rather than the secure one
  const char* says;  // the reason both give, in part
};
const std::vector<Unrestorable_Case>& Unrestorable_Cases();

// Writes case `what`'s container to a host path, password "Open Sesame"
// (the fast key profile); false when it could not be written.
bool Write_Unrestorable(const Unrestorable_Case& c, const std::string& host_path);
