// MODSEL: the model dialog. Sets MODEL (and TERMS for a manual choice), or QUIT.
#ifndef VELTO_MODEL_MODSEL_H_
#define VELTO_MODEL_MODSEL_H_

namespace velto {

void MODSEL();

}  // namespace velto

#endif  // VELTO_MODEL_MODSEL_H_
