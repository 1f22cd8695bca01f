#pragma once

#include "BenchFile.h"

// Each is compiled only when its package is installed (see CMakeLists.txt).
Contender meshoptimizerRemap();
Contender assimpImport(bool joinIdenticalVertices);
