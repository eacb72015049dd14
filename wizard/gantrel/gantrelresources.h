// The library's resources: the templates of wizard/templates, built in.
#pragma once

#include <cstddef>

#include "appwiz/customappwiz.h"

extern const CAppWizResource kGantrelResources[];
extern const std::size_t kGantrelResourceCount;
