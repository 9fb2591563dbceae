#pragma once

#if defined(FEATURECORE_LIBRARY)
#  define FEATURECORE_EXPORT __attribute__((visibility("default")))
#else
#  define FEATURECORE_EXPORT
#endif
