// UiElement has no code of its own; this source keeps the one-header-one-source layout.
#include "platform/ui/ui_element.h"
