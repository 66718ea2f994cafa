#pragma once
#include "installer/inst_services.h"

// The installer's logic on this machine (install/).
Inst_Services Inst_HostServices();
