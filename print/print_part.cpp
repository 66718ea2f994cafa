#include "print/print_engine.h"
#include "print/print_listings.h"

void PRN_Print_Part(double left, double right, const char* text) {
  const char* rest = PRN_Line(left, right, PRN_ALIGN_JUSTIFY, text);
  PRN_Flush();
  // A rest that does not shrink would never end: too narrow for a character.
  while (rest && *rest && rest != text) {
    text = rest;
    PRN_New_Line();
    rest = PRN_Line(left, right, PRN_ALIGN_JUSTIFY, text);
    PRN_Flush();
  }
}
