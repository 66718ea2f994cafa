#pragma once
// While View File and View Directory open a container: a notice with the
// progress of the check of a large secure container, which Esc stops
// (nothing of the container is shown then).
class Check_Notice_Scope {
 public:
  Check_Notice_Scope();
  ~Check_Notice_Scope();
  Check_Notice_Scope(const Check_Notice_Scope&) = delete;
  Check_Notice_Scope& operator=(const Check_Notice_Scope&) = delete;
  // The user stopped the check (Esc or a break).
  bool Stopped() const;
};

// Containers up to this size are checked without a notice: it would only flash.
constexpr long long kCheckNoticeBytes = 32ll << 20;
