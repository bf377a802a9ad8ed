// The Direct3D 10 utility library as our platform layer provides it.
#pragma once

#include "platform/d3d10.h"
#include "platform/d3dx10core.h"
#include "platform/d3dx10effect.h"
#include "platform/d3dx10math.h"
#include "platform/d3dx10mesh.h"
#include "platform/d3dx10tex.h"
