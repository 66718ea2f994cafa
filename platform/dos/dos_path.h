#pragma once

// Bytes of a DOS path buffer, with the NUL.
constexpr int kPathSize = 260;
