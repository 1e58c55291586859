#include "booster_data/booster_data.h"

// The types here are all declared inline; this unit gives the target its one object file.
