/* The interface of blend plug-in libraries (shared objects in the program's
 * plugin/blend folder). A library exports, by these names:
 *
 *   get_blend_func_count  the number of blend functions it offers
 *   get_blend_func_key    the four-character blend key of function i (a
 *                         three-character key gets a blank appended)
 *   get_blend_func_name   the display name of function i
 *   blend                 composites a run of source pixels into destination
 *                         pixels (required)
 *   merge                 merges a whole upper tile into a lower tile, alpha
 *                         included (optional)
 *
 * Pixels are 4 bytes: blue, green, red, alpha (straight alpha). Pointers are
 * pointers and integers are 32-bit on every processor. Plain C, so plug-ins
 * written in C include it as well. */
#ifndef FP_IMAGE_BLEND_BLEND_PLUGIN_H
#define FP_IMAGE_BLEND_BLEND_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*fp_get_blend_func_count_fn)(void);
typedef const char* (*fp_get_blend_func_key_fn)(int32_t index);
typedef const char* (*fp_get_blend_func_name_fn)(int32_t index);

/* Blends source colour into the destination's blue, green and red bytes by
 * the weights (0..255 per pixel, read every weight_stride bytes); the
 * destination's alpha byte is left alone. bytes_per_pixel is 4, channels 3.
 * Called from several worker threads at once on disjoint runs of one tile. */
typedef void (*fp_blend_fn)(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index);

/* Merges the upper tile into the lower one and leaves the result, alpha
 * included, in out (which is the lower tile). upper_alpha holds the upper
 * alpha after the layer's opacity table and lower_alpha the lower tile's
 * alpha bytes (its pixels + 3), each read every 4 bytes; the three strides
 * are 4, channels 3 and count 4096. Called on the user-interface thread. */
typedef void (*fp_merge_fn)(uint8_t* out, const uint8_t* upper, const uint8_t* lower, const uint8_t* upper_alpha,
    const uint8_t* lower_alpha, int32_t upper_alpha_stride, int32_t lower_alpha_stride, int32_t bytes_per_pixel,
    int32_t channels, int32_t count, int32_t index);

#ifdef FP_BLEND_PLUGIN
/* What a plug-in library defines. */
#define FP_BLEND_EXPORT __attribute__((visibility("default")))
FP_BLEND_EXPORT int32_t get_blend_func_count(void);
FP_BLEND_EXPORT const char* get_blend_func_key(int32_t index);
FP_BLEND_EXPORT const char* get_blend_func_name(int32_t index);
FP_BLEND_EXPORT void blend(uint8_t* dest, const uint8_t* source, const uint8_t* weights, int32_t bytes_per_pixel,
    int32_t weight_stride, int32_t channels, int32_t count, int32_t index);
FP_BLEND_EXPORT void merge(uint8_t* out, const uint8_t* upper, const uint8_t* lower, const uint8_t* upper_alpha,
    const uint8_t* lower_alpha, int32_t upper_alpha_stride, int32_t lower_alpha_stride, int32_t bytes_per_pixel,
    int32_t channels, int32_t count, int32_t index);
#endif

#ifdef __cplusplus
}
#endif

#endif
