// A folder in no layer.
#include "engine/fofx.h"
