#pragma once
#include <string>

// The checked-in reference containers (tests/container/fixtures, hex text
// with # comments), as bytes.
std::string Container_Fixture(const char* name);

// Writes the secure reference container (a tree TOP with SUB~1, password
// "Open Sesame") to a host path; edit, when given, changes its bytes first.
void Put_Reference_Container(const std::string& path, void (*edit)(std::string*) = nullptr);
