#include "demo_generator.h"
