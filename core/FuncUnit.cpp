#include "FuncUnit.h"
