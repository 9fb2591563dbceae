#pragma once

#include <QtGlobal>

#if defined(YALOSCALE_LIBRARY)
#  define YALOSCALE_EXPORT Q_DECL_EXPORT
#else
#  define YALOSCALE_EXPORT Q_DECL_IMPORT
#endif
