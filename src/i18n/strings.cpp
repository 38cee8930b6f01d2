#include "i18n/strings.h"
