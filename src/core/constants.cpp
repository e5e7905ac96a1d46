#include "core/constants.h"
