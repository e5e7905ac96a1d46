// RectMask is a marker the UiSystem looks for; it has no code of its own.
#include "platform/ui/rect_mask.h"
