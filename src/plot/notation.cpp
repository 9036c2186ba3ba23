#include "plot/notation.h"

GrowArray notation_rows;
