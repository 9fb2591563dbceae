#pragma once

/* C interface of featurecore: one process-wide model and region, safe to call
 * from any thread. Diagnostic lines go to stderr, filtered by yalo_log_level. */

#include <stdbool.h>
#include <stdint.h>

#include "featurecore_global.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lines tagged [E] show at 3 or less, [D] at 0 or less; 4 silences the library. */
FEATURECORE_EXPORT extern int32_t yalo_log_level;

/* Loads the model (empty path: the default model). 1 when ready, -3 otherwise. */
FEATURECORE_EXPORT int yalo_init(int32_t reserved1, int32_t reserved2, int32_t reserved3,
                                 const char *model_path, bool verbose, bool save_debug);

/* Region cut out of every later picture. 0 when a model is active, else -1. */
FEATURECORE_EXPORT int yalo_set_roi(int32_t x, int32_t y, int32_t w, int32_t h);

/* Feature of one 8-bit picture with 3 or 4 bytes per pixel; stride 0 means
 * width * bytes per pixel. Copies min(feature_length, 1024) values. 0 or -1. */
FEATURECORE_EXPORT int yalo_get_feature(const uint8_t *image, int width, int height,
                                        int image_bytes_per_pixel, int stride,
                                        float *feature, int feature_length, float *score);

#ifdef __cplusplus
}
#endif
