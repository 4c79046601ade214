// Placeholder printed copy: the destination is always nothing. Replaced by
// the real printer and spool file.
#include "console/printer.h"

#include "console/screen.h"
#include "driver/shared_state.h"

namespace velto {

void SPOOL(std::string_view name, int16_t* status) {
  TTYOUT("printer output spooled to: ");
  TTYOUT(name.substr(0, name.find(' ')));
  TTYOUT("\r\n");
  *status = 0;
}

void PRTTXT(std::string_view) {}
void PRTPAG() {}

void SHOWLN(std::string_view text) {
  SCRTXT(text);
  if (G.PRCOPY) PRTTXT(text);
}

void SpoolEmergencyClose() {}

}  // namespace velto
