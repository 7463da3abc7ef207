#pragma once
// The OpenCL C++ bindings as the library uses them: OpenCL 1.2, no exceptions (statuses are
// returned through int out-parameters).

#define CL_TARGET_OPENCL_VERSION 120
#define CL_HPP_TARGET_OPENCL_VERSION 120
#define CL_HPP_MINIMUM_OPENCL_VERSION 120

#include <CL/opencl.hpp>
