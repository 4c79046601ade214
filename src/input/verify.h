// VERIFY: review of the data table a column at a time, with corrections of single values in DATTAB.
#ifndef VELTO_INPUT_VERIFY_H_
#define VELTO_INPUT_VERIFY_H_

namespace velto {

void VERIFY();

}  // namespace velto

#endif  // VELTO_INPUT_VERIFY_H_
