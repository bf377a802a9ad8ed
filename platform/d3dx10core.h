#pragma once
#include "platform/d3d10.h"
