#include "ui/pagemodel/pagemodel.h"
