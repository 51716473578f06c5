// Our painting beside the libraries other open-source painters are built on,
// in one process, the two sides alternating round by round, each on one
// thread (libmypaint's OpenMP team is held to one, our recomposite to one
// processor) and timed in processor time of the whole process, which a
// loaded machine sways far less than the wall time.
//
// BM_Dabs: one recorded pen stroke (1200 events, 5 ms apart, a wavering
// line about 4000 pixels long across the middle of a 4961 x 7016 page)
// replayed at radius 2, 8, 32 and 128 with a round tip of hardness 0.8,
// fully opaque, on a fresh picture each round and on one already painted.
// Ours: the normal brush through begin_paint and pen_down / pen_move /
// pen_up (end_paint, which commits the paper to the layer's tiles, records
// the undo and recomposites, runs untimed: the peer's surface has nothing
// of the kind). The peer: libmypaint's default brush at the same radius,
// hardness and spacing, fed as MyPaint feeds it (begin_atomic, stroke_to,
// end_atomic per event) on its fixed tiled surface of the same size. Dabs
// per second and dab-area megapixels per second (pi r^2 per dab) on each
// side; the label says whether the dab counts and the covered pixels (paint
// of at least half strength, counted after the first round) agree within
// 5 % (libmypaint draws its smallest dabs a little larger, for smoothness).
// path: the dab kernels' instruction set, 1 SSE2, 2 the widest the
// processor has (AVX-512 or AVX2; FP_ISA lowers it); the table names it.
//
// BM_Composite: the ten-layer page (bench/support/ten_layer_page.h) of one
// blend mode recomposited whole on one processor (recomposite_dirty with
// every tile marked) against pixman_image_composite32 of the same nine
// raster layers, premultiplied, one after the other onto a white page:
// OVER for normal, pixman's separable MULTIPLY, SCREEN and OVERLAY for the
// others, with a solid mask where a layer's opacity is below full. Both
// sides do the same work: the peer composites the same tree (the folder's
// two layers into a group image of its own, the clipped layer ATOP that
// group, the group onto the page through the folder's opacity) and makes
// the same display copies ours makes for the views (the 24-bit page and the
// reductions to 1/2, 1/4 and 1/8), and the label says how far the two
// 24-bit pages are apart. For normal they agree within 4 (premultiplied
// against straight alpha); for the other modes pixman's separable modes
// also change the alpha of what they are composited onto, so inside the
// folder the pages part, while the work stays the same. peer_copies_share
// is the part of the peer's time its display copies take (16-18 %). Until
// both sides did the same work the peer composited the nine layers flat
// onto the page and made no display copies: no group image to clear and
// composite, no copies, and a page that differed from ours.
//
// ratio is ours / peer in rate (above 1: ours faster), from the medians of
// the rounds. The table at the end repeats every case.
//
// Figures (ours / peer, median of 5 rounds, one run per build, the builds
// alternating case by case, pinned to one core of an 8-processor AMD EPYC
// Zen 5 with AVX-512 shared with other work at load 22-46; libmypaint 1.6,
// pixman 0.42). Before the small-radius work / after it:
//   AVX2 dabs, fresh    r2 1.75 / 2.03  r8 1.04 / 1.42  r32 2.12 / 1.92  r128 1.71 / 1.65
//   AVX2 dabs, touched  r2 1.74 / 1.39  r8 0.91 / 1.32  r32 1.98 / 2.26  r128 1.94 / 1.87
//   SSE2 dabs, fresh    r2 1.55 / 2.26  r8 0.86 / 0.94  r32 0.74 / 1.09  r128 0.60 / 0.83
//   SSE2 dabs, touched  r2 1.56 / 1.64  r8 0.69 / 0.87  r32 0.83 / 0.75  r128 0.77 / 0.75
// Our own rate at radius 8 (touched, AVX2) went from 194 to 296 thousand
// dabs a second, the peer's stayed at 211-223; at this load one figure
// swings by a quarter from run to run. Where a radius-8 dab's time went
// before (a stroke's samples): the tip resampled to the dab's sub-pixel
// offset 31 % (turning its sums over one value at a time, twice, and
// reading each input row twice where it straddles two output rows), the
// rows 56 %, of which the normal kernel about 35 % and the rest each row
// redoing the dab's set-up (span, colour, erase curve, tool and kernel
// path) and running over the round tip's empty corners, the rotation
// waves' sines and cosines 3.6 % with no rotation. The composite (the same
// code before and after): normal 1.04 / 0.85, multiply 6.4 / 7.0, screen
// 5.6 / 7.5, overlay 10.4 / 11.3 on AVX-512.
//
// The composite after the normal kernel took the byte multiply-add on AVX2
// and AVX-512 (about 1.2 times its kernel rate, the same bytes), medians of
// four runs per set, before and after alternating, FP_PEER_ROUNDS=3, pinned
// to one core at load 7-24 (normal / multiply / screen / overlay):
//   widest   0.74 / 5.84 / 5.58 / 6.94  ->  0.80 / 5.36 / 5.68 / 6.91
//   AVX2     0.83 / 7.43 / 5.03 / 6.72  ->  0.81 / 5.31 / 4.72 / 5.37
//   SSE2     0.49 / 3.01 / 2.95 / 3.79  ->  0.54 / 3.21 / 2.98 / 3.66
// Three more pairs of AVX2 multiply alone read 5.08 -> 5.46 (ours 642 ->
// 756 layer-megapixels a second), so its drop above is the swing.
// No difference stands outside the swing of one build between runs (the
// same build's AVX2 overlay read 2.7 and 8.4). The page's alpha varies
// pixel by pixel, so no register is all 0 or all 255, and our side is held
// by memory more than by its kernels: in a profile of the normal page the
// blend kernels are about a quarter of our time, the folder's composite
// written by its first layer's merge over nothing a third (nearly all of it
// on the store), the next tile's prefetch a sixth, the display copies about
// an eighth.
//
// The normal dab kernel's AVX-512 path (sixteen cells a group, masked loads
// and stores for a row's end, the stroke tag in the same pass; 1.9 times
// the AVX2 kernel's rate alone, 840 against 445 megapixels a second),
// ours / peer, medians of three runs per set, the build before and after
// alternating set by set, FP_PEER_ROUNDS=5, pinned to one core at load
// 8-28, before -> after (r2 / r8 / r32 / r128):
//   avx512vbmi fresh    1.90 / 1.36 / 2.08 / 1.85  ->  2.04 / 1.42 / 2.84 / 2.41
//   avx512vbmi touched  1.93 / 1.36 / 2.28 / 2.07  ->  1.95 / 1.53 / 2.67 / 2.71
//   avx512 fresh        2.04 / 1.43 / 2.21 / 1.90  ->  2.20 / 1.51 / 2.72 / 2.35
//   avx512 touched      1.89 / 1.36 / 2.28 / 2.06  ->  2.03 / 1.47 / 2.46 / 2.19
//   avx2 fresh          1.72 / 1.28 / 2.27 / 1.85  ->  1.72 / 1.35 / 2.16 / 1.80
//   avx2 touched        1.76 / 1.38 / 2.17 / 1.90  ->  1.81 / 1.31 / 2.28 / 1.98
//   sse2 fresh          1.47 / 0.82 / 0.90 / 0.87  ->  1.55 / 0.90 / 0.94 / 0.75
//   sse2 touched        1.51 / 0.82 / 0.94 / 0.76  ->  1.39 / 0.83 / 0.96 / 0.83
// (the AVX2 and SSE2 paths are the same code before and after: their
// differences are the swing). Radius 8 stays at about 1.5 on AVX-512:
// there a dab is 17 rows of one or two groups each, and in a profile of
// the stroke the kernel is about half of our time (its rows' first cell
// loads wait far longer than in the kernel benchmark; prefetching the
// dab's rows ahead, or large pages for the paper, did not change that),
// the tip's resampling a quarter, the stroke walk, the paper's tile
// records and the dab set-up the rest, none above 6 %.
//
// With both sides doing the same work (above), the page's folder and
// clipping-group composites made in a thread's own buffer and streamed
// into their tiles, and each layer's kernel path picked once a tile:
// before -> after, ratio ours / peer, median (range) of 4 runs per set
// (2 for SSE2 and the widest), each FP_PEER_ROUNDS=3, the two builds
// alternating run by run, pinned to one core of the 8-processor AMD EPYC
// Zen 5 (AVX-512 with VBMI, the lower sets forced by FP_ISA), load 6-26
// (normal / multiply / screen / overlay):
//   avx512   1.34 (1.07-1.54) / 9.54 / 8.99 / 9.78  ->  1.49 (1.38-1.76) / 10.88 / 9.22 / 10.84
//   avx2     1.21 (1.07-1.45) / 7.26 / 6.41 / 8.24  ->  1.09 (1.01-1.22) / 8.11 / 8.26 / 8.09
//   sse2     1.04 (0.68-1.41) / 5.77 / 4.44 / 4.92  ->  0.83 (0.77-0.90) / 4.83 / 4.00 / 5.90
//   widest   1.34 (1.31-1.38) / 8.91 / 8.54 / 10.80 ->  1.22 (0.97-1.47) / 10.85 / 9.08 / 10.65
// No difference stands outside the swing between runs of one build. The
// same page small enough for the caches (1024 x 1024) composites at
// 1,860-2,310 layer-megapixels a second against 1,000-1,600 for the full
// page under the same load, the peer at 1,100-1,360 in the caches: one
// thread of ours waits on the layer tiles' lines, which no pacing of the
// prefetches hid (page_recomposite_notes.md).
//
// The next tile's prefetch in runs of a layer tile's lines and the opacity
// weights in two operations fewer (page_recomposite_notes.md), main ->
// after, normal page, FP_PEER_ROUNDS=3, pinned to one core at load 21-24
// (another program's benchmark sharing nearly every core): AVX2 0.97 ->
// 1.40 and 1.22 -> 0.79, AVX-512 0.86 -> 1.23 and 1.54 -> 1.37. At that
// load the swing between runs of one build is larger than any change.
//
// FP_PEER_COMPOSITE_PAGE=WIDTHxHEIGHT composites a page of that size instead
// (512x512 stays in the caches on both sides).
//
// The separable composites with fewer operations and the normal, multiply
// and screen merges grouped around their channels' shared factors
// (blend_kernels_bench: AVX2 multiply +15 %, screen +17 %, merges +28 to
// +35 %; the same bytes): ours / peer, median (range) of three runs per
// build, the two builds alternating run by run, FP_PEER_COMPOSITE_PAGE=
// 2048x2048 (the layers still far larger than the caches), FP_PEER_ROUNDS=5,
// taskset -c 7, load 19-23 (normal / multiply / screen / overlay):
//   avx2    1.39 (1.16-1.42) / 7.91 / 6.93 / 7.83  ->  1.64 (1.41-1.69) / 7.70 / 7.30 / 9.88
//   avx512  1.82 (1.80-1.84) / 11.5 / 9.94 / 11.4  ->  1.88 (1.57-1.90) / 11.8 / 10.9 / 10.4
// (four earlier pairs at load 12-19, before the merges' byte shuffles:
// avx2 1.41 / 9.87 / 7.55 / 9.09 -> 1.46 / 9.16 / 8.30 / 9.14.) At that
// load one build's runs range wider than most changes. In a profile
// of the normal page on one AVX2 core (1024 x 1024, our side alone): the
// normal blends 37 %, the folder's merge 13 % (18 % before), the next
// tile's prefetches 13 %, the display copies 12 %, the kept composites'
// streaming 9 %, the background fill 4 %, the first member's merge over
// nothing 3 %, the walk of the layer tree the rest. The page's alpha takes
// 0, 255 and two values between in every run of four pixels on every
// layer, and the top layer is at half opacity, so no register, row or tile
// of it may be skipped or copied. Twice the peer on AVX2 means a quarter
// less time for the whole page; from the blends alone (three to four
// operations a cycle already) that is three quarters of their time.
//
// Small tips shrunk in registers (AVX-512 up to 32 pixels a side, AVX2 up
// to 8; tip_shrink.h) and the AVX2 kernel's short rows moved by masked
// moves instead of the library's copy: BM_resample_tip/16 0.42 -> 0.32 us
// (AVX-512), /4 0.18 -> 0.17 us (AVX2). Ours / peer, medians of three runs
// per set, the builds alternating run by run, FP_PEER_ROUNDS=3, pinned to
// one core of the 8-processor AMD EPYC Zen 5 at load 13-25, before -> after
// (r2 / r8 / r32 / r128):
//   avx512 fresh    1.88 / 1.58 / 2.61 / 2.18  ->  2.07 / 1.53 / 2.91 / 2.28
//   avx512 touched  2.03 / 1.39 / 2.24 / 2.36  ->  2.04 / 1.62 / 2.79 / 2.24
//   avx2 fresh      1.86 / 1.32 / 2.15 / 2.03  ->  1.81 / 1.10 / 2.09 / 1.81
//   avx2 touched    1.91 / 1.34 / 2.32 / 1.81  ->  1.90 / 1.33 / 2.36 / 2.08
// Only AVX-512 r8 touched moved clear of the swing (1.36-1.54 before, 1.55-
// 1.74 after, in five pairs of two rounds of runs). Where a radius-8 dab's
// time goes after (AVX-512, touched, our stroke's samples): the normal
// kernel 48 % (its first loads of a row's cells a fifth of that), the tip's
// shrink 15 % (21 % with the memory's lookups; 28 % before), the coverage
// from the tip 5 %, the paper's tile records and undo slots of the stroke 4 %,
// the walk along the stroke 6 %.
//
// The SSE2 normal kernel's own body for rows of one colour (the levels,
// new alpha and over weights in 16-bit lanes, eight cells a register; each
// channel's quotient as the cell value plus a single-precision quotient,
// exact while the numerator stays below 2^22; the stroke tag in the same
// pass), dabs ours / peer on the SSE2 path (path 1, FP_ISA=sse2,
// FP_PEER_ROUNDS=3, taskset -c 6), the build before and after alternating
// run by run, two pairs, load 12-25, r2 / r8 / r32 / r128:
//   fresh    before 1.29 1.01 0.92 0.75 | 1.51 0.66 1.12 0.59
//            after  1.24 1.19 1.68 1.78 | 1.93 1.31 1.84 1.72
//   touched  before 1.43 0.88 0.99 0.80 | 1.47 0.82 0.95 0.77
//            after  1.85 1.26 1.88 1.58 | 1.91 1.16 1.98 1.91
// (the AVX2 path, unchanged, read 1.04-1.84 / 1.36-1.54 / 1.92-1.99 /
// 1.67-1.94 fresh in the same session). The SSE2 lane code ran its 32-bit
// multiplies as two-lane products and its rows as fast as the scalar
// kernel (about 200 megapixels a second alone, AVX2 450); in a profile of
// a large dab its normal kernel was 78 % of the time and the separate tag
// pass 9.5 %. A group with a cell far from the paint colour under strong
// coverage divides the whole 32-bit sums from the same 16-bit values
// (BM_kernel of dab_kernels_bench, colour far from every cell: 133 -> 186
// megapixels a second).
//
// The AVX2 normal kernel's group always inlined with its channels written
// out (called, it kept the cells in memory and went through the channels
// by pointer), and tips of up to 32 pixels a side shrunk in registers where
// AVX2 is the widest (tip_shrink.h; the taps' rows cleared by vector stores,
// as a string store its start-up took a quarter of a small shrink, on
// AVX-512 as well). Alone, at load 13-17: dab_normal_avx2 364 -> 507
// megapixels a second with one colour; BM_resample_tip/16 on AVX2 0.63 ->
// 0.49 us; stamp_dab_bench BM_round_soft_dab (phases 0, fast 1, AVX2)
// diameter 16 1.48-1.63 -> 1.27-1.35 us, 64 10.2-11.3 -> 7.9-8.3 us.
// Ours / peer, FP_PEER_ROUNDS=3, taskset -c 6, the build before and after
// alternating, two pairs at load 18-21 (another session's builds on every
// core), before | after:
//   avx2 fresh    r2 1.66 0.82 | 1.66 2.13  r8 1.52 1.09 | 1.27 1.27
//                 r32 1.73 2.31 | 1.83 2.61  r128 1.84 1.95 | 2.00 2.23
//   avx2 touched  r2 2.00 1.75 | 1.98 1.95  r8 1.26 1.47 | 1.46 1.38
//                 r32 2.18 2.23 | 2.26 2.94  r128 2.26 2.16 | 2.22 2.44
// At that load one build's r8 swings by a third between runs (AVX-512, the
// same kernel before and after, read 1.55 and 1.66 before, 1.83 and 1.44
// after, fresh), so a change of a tenth of our time at r8 does not show.
// The paper lines of a dab fetched ahead at its placement (before the tip
// is made) read
// touched r8 1.53-1.69 against 1.43-1.52 without, fresh 1.46-1.72 against
// 1.64-1.92, six pairs each over AVX2 and AVX-512: not kept.
//
// Profiled over the timed strokes alone (radius 8, touched, AVX2, one
// core), a dab's time went: the normal kernel 49 %, the tip's shrink 15 %,
// the stroke walk 6 % (its distance stored and loaded back on each of the
// 32 small steps a dab), the rows' search for their covered ends 3 %. With
// the tips shrunk from column sums kept per horizontal offset, the distance
// in a register and the ends found eight values at a time: kernel 48-52 %,
// the rows of the tip 10-11 %, the walk 2-3 %. BM_resample_tip/16 (a steady
// stroke's offsets) AVX2 0.55 -> 0.20 us, AVX-512 0.42 -> 0.21, SSE2 0.75 ->
// 0.59. Prefetching the lines beyond each row's ends moved the kernel's
// wait into the prefetch (the row-setup share rose by what the kernel's
// fell): not kept.
//
// The composite with about a fifth fewer instructions on the normal page
// (the normal kernel's unchecked registers and a band's prefetch written
// out, bands of four rows, a folder's first two layers merged in one pass,
// the kept composites streamed a wide register at a time;
// page_recomposite_notes.md), main and this build alternating run by run,
// FP_PEER_ROUNDS=5, taskset -c 2 on the 8-processor Xeon (AVX-512 with
// VBMI), medians of three pairs, load 14-47
// (normal / multiply / screen / overlay):
//   avx2     2.02 / 10.9 / 11.2 / 10.9  ->  2.11 / 11.7 / 12.4 / 12.1
//   avx512   2.39 / 13.3 / 14.1 / 15.7  ->  2.60 / 16.1 / 15.9 / 15.2
//   widest   2.27 / 14.2 / 15.0 / 13.5  ->  2.75 / 15.6 / 16.4 / 16.0
// Ours alone on the normal page, layer-megapixels a second: AVX2 852-953
// -> 923-983, AVX-512 1,022-1,107 -> 1,182-1,441. The normal ratio rose in
// every pair on AVX2 and AVX-512 and in two of three on the widest set; the
// other modes' ratios cross between runs of one build.
//
// The normal kernel's cell stores and tag lanes written out rather than
// looped over (AVX2 and AVX-512; as loops, the groups' registers went
// through memory), its short AVX2 rows moved without loops, a small dab's
// coverage rows ended by one overlapping register of eight and its rows'
// covered ends found in one pass over at most 32 values. Instructions of
// our timed stroke (callgrind, FP_ISA=avx2, one fresh round), before ->
// after: r2 108.0 -> 102.5 M, r8 96.2 -> 87.5 M, r32 154.9 -> 138.5 M, r128
// 505.2 -> 440.4 M (the kernel alone r8 48.5 -> 44.3 M, r128 419.4 ->
// 355.6 M); SSE2 r8 138.2 -> 133.7 M, r128 791.4 -> 790.5 M. Ours / peer,
// medians of three runs per set, the builds side by side on two cores
// (taskset -c 3 and 4, swapped run by run), FP_PEER_ROUNDS=3, load 13-22,
// r8 fresh / touched and r128 fresh / touched:
//   avx2     1.28 / 1.87  2.08 / 2.40  ->  1.30 / 1.94  2.41 / 2.54
//   avx512   1.98 / 1.85  2.96 / 3.35  ->  2.05 / 2.10  3.34 / 3.29
//   widest   1.90 / 1.92  2.76 / 3.24  ->  1.89 / 2.10  3.01 / 3.66
// One build's r8 read 1.26 and 1.89 in two runs; on AVX2 the kernel's
// time in a profile of the stroke fell by about a thirtieth, against a
// tenth of its instructions. The small tips' rows from their column sums in
// registers of sixteen on AVX-512 did not help: in a profile nearly all of
// their time is the kept sums' loads (256 offsets of a 25-pixel input are
// about 800 KB), whatever the register width.
//
// A small dab's rows (up to 32 a side) under the AVX2 normal kernel alone
// drawn in one call: each row's whole groups of eight where they lie, the
// one to seven cells that end each row gathered with those of the rows
// after into groups of eight cells from anywhere (a round dab of 17 pixels
// drew about a third more lanes than it has cells), the gathered slots
// filled without a branch per cell; a plain dab's coverage rows scaled in
// one inlined loop, and a full tip memory reusing the entry it drops.
// Instructions of our timed stroke (callgrind, FP_ISA=avx2, one fresh
// round), before -> after: r2 102.5 -> 89.4 M, r8 87.5 -> 70.7 M, r32 138.5
// -> 137.0 M, r128 440.4 -> 438.8 M; SSE2 r8 133.7 -> 132.4 M. Touched r8
// (two strokes): the kernel 88.7 -> 64.3 M, branches the wrong way
// (callgrind's model) 505 -> 440 thousand. Ours / peer, the builds side by
// side on two cores (taskset -c 4 and 5, swapped run by run),
// FP_PEER_ROUNDS=3, medians of eight runs, load 8-12:
//   avx2 r8 fresh    1.85 -> 2.21 (single runs 1.75-2.17 -> 1.83-2.42)
//   avx2 r8 touched  1.85 -> 2.07 (1.59-2.05 -> 1.96-2.17)
//   sse2 r8 fresh    1.38 -> 1.43, touched 1.43 -> 1.40 (the same code, the
//                    single runs 1.16-1.70 on both builds)
// AVX-512 and the widest set (their own kernels) read the same before and
// after, two pairs each. stamp_dab_bench BM_round_soft_dab (fast 1, AVX2),
// the builds side by side, swapped: 13-15 % less time at diameters 4 and
// 16, both phase settings.
//
// The folder's first-two-layer merge with its channels packed by two packs
// and a byte shuffle, its products fused on AVX-512 and its empty lanes
// (both alphas 0) divided by a cover of at least 1 instead of replaced; the
// normal kernel's test for registers of weights 0 and 255 as one add and
// one test, its constants held in registers through the loop (GCC 12 built
// two of them again in every tested register) and its positions pointer-
// sized. The same bytes (BM_PageBytes and BM_PageStrokeBytes give the same
// hashes on every path). Instructions of our recomposite (callgrind,
// FP_ISA=avx2, FP_PEER_COMPOSITE_PAGE=512x512, two rounds): 22.96 -> 21.27
// million (the folder's merge 3.93 -> 3.40, about 60 -> 52 a register of
// eight; the normal kernel 5.29 -> 4.71, through an opacity 5.49 -> 5.11,
// onto the background 1.78 -> 1.58); the multiply page 30.12 -> 29.35; SSE2
// 56.57 -> 55.92. blend_kernels_bench, the builds side by side on cores 4
// and 5, swapped, geometric mean of new / old: merge normal AVX2 1.08,
// AVX-512 1.05-1.08; normal kernel AVX2 1.04-1.08, AVX-512 1.06-1.10.
// Ours / peer, the full page, FP_PEER_ROUNDS=5, main's binary and this one
// side by side (taskset -c 4 and 5, swapped pair by pair), four pairs per
// set, load 5.5-11, median (single runs), normal / multiply / screen /
// overlay:
//   avx2    1.60 (1.55-1.71) / 12.6 / 11.1 / 11.2  ->  1.67 (1.55-1.71) / 11.1 / 10.5 / 12.0
//   avx512  1.68 (1.42-1.91) / 15.1 / 14.7 / 15.4  ->  1.79 (1.35-1.89) / 15.1 / 14.0 / 15.2
//   widest  1.58 (1.51-1.85) / 15.3 / 15.0 / 15.5  ->  1.94 (1.81-2.26) / 15.7 / 13.4 / 14.1
// (multiply, screen and overlay move within their swing: their kernels are
// the same code, the multiply page's instructions fell by a fortieth.) Both
// sides make the same display copies; the peer's take 17-20 % of its time.
// At 1024 x 1024 (20 rounds, four pairs) ours went from 1,780-1,840 to
// 1,810-1,870 layer-megapixels a second on AVX2 and 2,130-2,170 to 2,150-
// 2,230 on AVX-512: about a quarter of the cut in instructions shows as
// time.
// Twice the peer on AVX2 and AVX-512 is still not reached. Tried and
// dropped: bands of eight rows (32 lines of the next tile asked for before
// each): 4.7 % fewer instructions, but ours slower in four of six pairs on
// AVX-512 and no faster on AVX2 against four-row bands.
//
// The dabs on every path, FP_PEER_ROUNDS=5, one core at load 2-11, two
// runs each (fresh / touched, r2 / r8 / r32 / r128):
//   avx2     fresh    3.00 2.98 | 2.21 2.10 | 2.67 2.73 | 2.39 2.30
//            touched  3.15 3.04 | 2.38 2.27 | 2.90 2.98 | 2.69 2.38
//   avx512   fresh    3.22 2.79 | 2.47 2.40 | 3.87 3.74 | 3.26 3.39
//            touched  3.08 3.03 | 2.27 2.31 | 4.14 3.95 | 3.64 3.54
//   widest   fresh    3.20 3.15 | 2.35 2.12 | 3.83 3.66 | 3.32 3.37
//            touched  2.99 2.97 | 2.29 2.22 | 3.98 3.89 | 3.59 3.56
//   sse2     fresh    2.53 2.69 | 1.34 1.43 | 1.99 1.96 | 1.72 1.69
//            touched  2.65 2.30 | 1.51 1.34 | 2.08 1.97 | 1.73 1.74
// Every row of the AVX2 and AVX-512 paths is above twice the peer, radius 8
// the lowest; the SSE2 path stays below it at radius 8, 32 and 128, where
// the dab kernel's SSE2 groups are most of our stroke's time.
//
// The AVX2 merges with the fused multiply-add (page_recomposite_notes.md):
// the normal page's folder merge about a twentieth faster alone, the
// page's instructions 0.6 % fewer. Main's binary and this one side by side
// (cores 0 and 1, swapped pair by pair, FP_PEER_ROUNDS=5, load 8-9), the
// normal page's ours / peer: AVX2 1.54, 1.57, 1.43, 1.54, 1.75, 1.62 ->
// 1.81, 2.03, 1.54, 1.60, 1.72, 1.72; on AVX-512, the same code in both,
// 2.05, 2.25 and 1.79, 1.43: the swing of one build is larger than the
// change.
//
// The SSE2 normal kernel's groups (dab_kernels_sse2.cpp): a group with no
// cell to blend takes no quotient, each quotient is rounded to the nearest
// whole number in one conversion (its numerator less n / 2), a half of a
// group with no cell of its own there takes no single-precision work, and
// the undrawn cells keep their alpha without a select. Instructions of the
// SSE2 dab kernel in our stroke (callgrind, path 1, FP_PEER_ROUNDS=5):
// r8 fresh 371 -> 321 million, touched 445 -> 395, r128 fresh 3,503 ->
// 3,041, touched 4,204 -> 3,755, the whole stroke r8 -5 % / -4 %, r128
// -11 % / -9 % (before the alpha change, which took r8 touched on to 392
// million). Side by side
// with the binary before (cores 1 and 3, swapped pair by pair, FP_ISA=sse2,
// every core busy), medians of six pairs, fresh / touched:
//   r2 2.56 / 2.56 -> 2.52 / 2.65   r8 1.44 / 1.49 -> 1.46 / 1.59
//   r32 1.94 / 2.07 -> 1.96 / 2.17  r128 1.65 / 1.72 -> 1.74 / 1.81
// Twice the peer is still not reached at r8 and r128 on SSE2. Tried and
// dropped: the channels' quotients taken as each numerator is made (the
// six numerators no longer kept for the bound test), and the group forced
// inline into the row loop: both a little more instructions; the tip
// shrink's rows within one output row summed as they are and multiplied
// by h once a row: 8 % more instructions in the shrink, as most input rows
// of a small tip cross into the next output row.
//
// The SSE2 normal kernel's groups whose blended cells lie one distance from
// the paint colour in all three channels (every cell a stroke of one colour
// paints) take one quotient a cell for the three channels, from 16-bit
// products, where they took three; the SSE2 rows of a small dab gather each
// row's last cells without a loop over them (as the AVX2 rows do, by 64-bit
// shifts in place of the byte shuffle); the factory's own shrink (the SSE2
// path's for tips of 33 to 60 pixels) stores each row's first products in
// place of clearing every row of sums first. The same bytes. Instructions
// of our timed stroke (callgrind, FP_ISA=sse2, path 1, one fresh round),
// before -> after: r2 109.5 -> 100.0 M, r8 107.4 -> 95.7 M (the kernel 57.3
// -> 45.6 M), r32 204.6 -> 176.5 M, r128 693.1 -> 583.7 M (the kernel's
// groups 276 -> about 230 instructions); AVX2 r8 71.3 M both.
// BM_resample_tip on SSE2, side by side: /30 1.16-1.20 -> 1.06-1.11 us,
// /59 4.09-4.22 -> 3.68-3.88 us. Ours / peer on SSE2, main's binary and
// this one side by side (taskset -c 4 and 5, swapped pair by pair),
// FP_PEER_ROUNDS=5, load 13-16, median (range) of four pairs:
//   r2 fresh    2.32 (2.15-2.54) -> 2.04 (1.86-2.37)   touched 2.49 -> 2.46
//   r8 fresh    1.49 (1.40-1.56) -> 1.72 (1.34-1.88)   touched 1.66 -> 1.85
//   r32 fresh   2.10 (1.94-2.22) -> 2.21 (2.09-2.41)   touched 2.20 -> 2.59
//   r128 fresh  1.87 (1.69-2.41) -> 2.14 (1.84-2.22)   touched 1.81 -> 2.19
// At that load one build's r2 and r8 range by a third between runs: six
// more pairs of r2 fresh alone read 2.35-2.54 before and 2.34-2.56 after.
// The gathered slots moved down slot by slot after each group rather than
// by wide loads (which would wait for the rows' stores of those slots):
// r2 / r8 fresh medians of six pairs 1.88 / 1.68 with wide loads, 1.97 /
// 1.77 slot by slot, at 0.1 % more instructions. Where
// r8's instructions go after: the kernel 48 %, the tip's rows from their
// column sums (add_tip_rows_sse2) 19 %, against 11 % for AVX2's.
//
// In time (perf, r8 on SSE2) the tip's rows wait on their first row of kept
// sums (a quarter of their samples on that load: every offset's sums are
// more than the nearer caches hold), and on a fresh picture the paper's
// rows loaded empty (paper_rows::load_empty) take as long as the kernel,
// nearly all of it on each row's first load. With the kept sums asked for
// while the finished tips are searched (SSE2), a tile's due rows asked for
// all at once before they are loaded, and the SSE2 group inlined into its
// rows: load_empty's samples about a third fewer against the peer's; the
// instructions of our timed stroke (callgrind, FP_ISA=sse2, path 1, one
// round) r8 fresh 92.7 -> 93.6 M, touched (two strokes) 185.9 -> 187.5 M,
// AVX2 r8 fresh 68.7 -> 69.4 M (the prefetches). Ours / peer, SSE2 r8, the
// builds alternating run by run on one core (taskset -c 4),
// FP_PEER_ROUNDS=3, ten pairs at load 1.4-12, median (range):
//   fresh    1.83 (1.58-1.95) -> 1.98 (1.07, then 1.90-2.02)
//   touched  1.99 (1.84-2.07) -> 2.00 (1.81-2.06)
// AVX-512 r8 fresh / touched 2.34-2.45 / 2.13-2.22 -> 2.38-2.43 / 2.28-2.30
// (three pairs); AVX2 r8 fresh 2.19 -> 2.16 (five pairs, within the swing).
//
// Without libmypaint-dev and libpixman-1-dev at configure time the program
// says it was skipped. Each case runs 5 rounds, or FP_PEER_ROUNDS; in a
// smoke run (FP_BENCH_SMOKE) the page is small, the stroke short and each
// case one round.
#include <benchmark/benchmark.h>

#include <cstdio>

#if FP_BENCH_PEERS

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <pixman.h>

#include "bench/support/bench_services.h"
#include "bench/support/isa_context.h"
#include "bench/support/paint_scene.h"
#include "bench/support/smoke.h"
#include "bench/support/ten_layer_page.h"
#include "brush/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/kernels/dab_kernels.h"
#include "brush/params/brush_param_table.h"
#include "brush/tip/brush_bitmap.h"
#include "brush/types/bt_normal.h"
#include "image/blend/composite_kernels.h"
#include "foundation/tasks/task_mgr.h"
#include "foundation/tool_kinds.h"
#include "image/layer/layer.h"
#include "image/layer/layer_list.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/cpu.h"
#include "platform/core/system_info.h"

namespace {

using namespace paint;

constexpr double pi = std::numbers::pi;
constexpr double hardness = 0.8;
// Our default spacing (brush parameter 3): a dab every spacing x r / 128.
constexpr double spacing = 20;
constexpr int counting_type_id = 9101;

int page_width() { return fp_bench::smoke_run() ? 640 : 4961; }
int page_height() { return fp_bench::smoke_run() ? 640 : 7016; }
// The composite's page: FP_PEER_COMPOSITE_PAGE=WIDTHxHEIGHT where given (a
// page small enough for the caches shows both sides' compositing apart from
// memory), else the dabs' page.
struct page_size {
    int width, height;
};
page_size composite_page()
{
    static const page_size size = [] {
        int w = 0, h = 0;
        const char* text = std::getenv("FP_PEER_COMPOSITE_PAGE");
        if (text && std::sscanf(text, "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 20000 && h <= 20000)
            return page_size{w, h};
        return page_size{page_width(), page_height()};
    }();
    return size;
}
int rounds()
{
    static const int n = std::getenv("FP_PEER_ROUNDS") ? std::max(1, std::atoi(std::getenv("FP_PEER_ROUNDS"))) : 5;
    return fp_bench::smoke_run() ? 1 : n;
}

// The processor time of every thread of the process, in seconds: on a
// loaded machine a stroke of a few milliseconds is often put aside for
// other work, which the wall time counts and this does not.
double process_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct stopwatch {
    double start = process_seconds();
    double seconds() const { return process_seconds() - start; }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool within(double a, double b, double fraction) { return std::fabs(a - b) <= fraction * std::max(a, b); }

// ---- the recorded stroke ----

struct pen_event {
    double x, y, pressure, seconds;
};

// A wavering left-to-right line with loops of handwriting in it and the
// pressure rising and falling, as a tablet reports it at 200 events a second.
const std::vector<pen_event>& recorded_stroke()
{
    static const std::vector<pen_event> events = [] {
        const int count = fp_bench::smoke_run() ? 60 : 1200;
        const double scale = page_width() / 4961.0;
        std::vector<pen_event> v;
        for (int i = 0; i < count; ++i) {
            const double t = i / 200.0;
            const double x = scale * (500 + 3.3 * i + 40 * std::sin(i / 9.0));
            const double y = page_height() / 2.0 + scale * (220 * std::sin(i / 130.0) + 45 * std::cos(i / 9.0));
            v.push_back({x, y, 0.55 + 0.3 * std::sin(i / 70.0), t});
        }
        return v;
    }();
    return events;
}

// The tip both sides draw with: libmypaint's round dab of the hardness,
// full to hardness x r^2 and falling linearly in r^2 beyond.
double dab_profile(double rr)
{
    if (rr > 1)
        return 0;
    return rr <= hardness ? 1 + rr * (1 - 1 / hardness) : hardness / (1 - hardness) * (1 - rr);
}

std::unique_ptr<BrushBitmap> hardness_tip(int n)
{
    auto tip = std::make_unique<BrushBitmap>(n);
    const double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (x + 0.5 - r) / r, dy = (y + 0.5 - r) / r;
            tip->at(x, y) = static_cast<std::uint16_t>(std::lround(255 * dab_profile(dx * dx + dy * dy)));
        }
    return tip;
}

struct stroke_result {
    double seconds = 0;
    double dabs = 0;
    double area = 0;  // pi r^2 summed over the dabs
};

// ---- our side ----

// The normal brush, counting its dabs and their area.
class counting_normal : public c_bt_normal {
public:
    counting_normal() { type_id = counting_type_id; }
    void stamp_dab(c_brush_canvas* buffer, double x, double y, double rad, const rgb16& colour,
                   kernel_override override_kernel) override
    {
        dabs += 1;
        area += pi * rad * rad;
        c_bt_normal::stamp_dab(buffer, x, y, rad, colour, override_kernel);
    }
    double dabs = 0;
    double area = 0;
};

class our_painter {
public:
    explicit our_painter(double radius)
    {
        engine.pen_data3 = 900;
        counting = new counting_normal;
        engine.add_brush_type(counting);
        engine.set_tip_source(tip.get());
        c_brush& brush = *managers.brushes.current_brush();
        brush.set_size(2 * radius, false);
        brush.pressure_target = 0;
        brush.slots[bp_brush_type].i = counting_type_id;
        brush.slots[bp_opacity].u = 256;
        brush.slots[bp_spacing].d = spacing;
        brush.slots[bp_curve_interpolation].i = 0;
        brush.slots[bp_fubo_correct].i = 0;
        brush.slots[bp_brush_circle].i = 0;
    }

    void new_picture()
    {
        pic.reset();
        pic = std::make_unique<Pic>(&services.mgr, page_width(), page_height());
        auto* layer = new Layer(pic.get());
        pic->layers->insert(0, layer);
        pic->set_current_layer(layer);
    }

    // The stroke through the engine; end_paint untimed. With count_covered
    // the pixels of alpha at least half are counted before end_paint.
    stroke_result stroke(double* covered = nullptr)
    {
        const std::vector<pen_event>& events = recorded_stroke();
        counting->dabs = counting->area = 0;
        const stopwatch watch;
        engine.begin_paint(pic.get(), nullptr, tool_brush);
        engine.pen_down(events[0].x, events[0].y, 4096 * events[0].pressure, 1000 * events[0].seconds);
        for (std::size_t i = 1; i + 1 < events.size(); ++i)
            engine.pen_move(events[i].x, events[i].y, 4096 * events[i].pressure, 1000 * events[i].seconds);
        const pen_event& last = events.back();
        engine.pen_up(last.x, last.y, 4096 * last.pressure, 1000 * last.seconds);
        stroke_result result{watch.seconds(), counting->dabs, counting->area};
        if (covered) {
            const paper_view& paper = engine.canvas->paper;
            *covered = 0;
            for (int y = 0; y < paper.height; ++y)
                for (int x = 0; x < paper.width; ++x)
                    *covered += paper.at(x, y).a >= 32768;
        }
        engine.end_paint();
        return result;
    }

private:
    bench::tile_services& services = bench::installed_services();
    bench::program_folder folder{"fp_peer_libraries_bench"};
    bench::paint_managers managers;
    BrushEngine engine;
    std::unique_ptr<BrushBitmap> tip = hardness_tip(400);
    counting_normal* counting = nullptr;
    std::unique_ptr<Pic> pic;
};

// ---- libmypaint ----

struct peer_counts {
    MyPaintSurfaceDrawDabFunction draw = nullptr;
    double dabs = 0;
    double area = 0;
};
peer_counts peer_dab_counts;

int counting_draw_dab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b, float opaque,
                      float hard, float eraser, float aspect, float angle, float lock_alpha, float colorize)
{
    peer_dab_counts.dabs += 1;
    peer_dab_counts.area += pi * double(radius) * double(radius);
    return peer_dab_counts.draw(self, x, y, radius, r, g, b, opaque, hard, eraser, aspect, angle, lock_alpha,
                                colorize);
}

// libmypaint's OpenMP team, held to the calling thread.
void one_openmp_thread()
{
    using set_threads = void (*)(int);
    if (auto set = reinterpret_cast<set_threads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

class peer_painter {
public:
    explicit peer_painter(double radius)
    {
        one_openmp_thread();
        brush = mypaint_brush_new();
        mypaint_brush_from_defaults(brush);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, float(std::log(radius)));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, float(hardness));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE, 1);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, 1);
        mypaint_brush_set_mapping_n(brush, MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, MYPAINT_BRUSH_INPUT_PRESSURE, 0);
        // Our spacing: 128 / spacing dabs per radius.
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, float(128 / spacing));
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_H, 0.634f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_S, 0.85f);
        mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_COLOR_V, 0.784f);
    }
    ~peer_painter()
    {
        drop_surface();
        mypaint_brush_unref(brush);
    }
    peer_painter(const peer_painter&) = delete;
    peer_painter& operator=(const peer_painter&) = delete;

    void new_picture()
    {
        drop_surface();
        fixed = mypaint_fixed_tiled_surface_new(page_width(), page_height());
        surface = mypaint_fixed_tiled_surface_interface(fixed);
        peer_dab_counts.draw = surface->draw_dab;
        surface->draw_dab = counting_draw_dab;
    }

    stroke_result stroke(double* covered = nullptr)
    {
        const std::vector<pen_event>& events = recorded_stroke();
        peer_dab_counts.dabs = peer_dab_counts.area = 0;
        const stopwatch watch;
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        double previous = -10;  // the first event after a pause puts the brush down there
        for (const pen_event& e : events) {
            MyPaintRectangle changed{};
            mypaint_surface_begin_atomic(surface);
            mypaint_brush_stroke_to(brush, surface, float(e.x), float(e.y), float(e.pressure), 0, 0,
                                    e.seconds - previous);
            mypaint_surface_end_atomic(surface, &changed);
            previous = e.seconds;
        }
        stroke_result result{watch.seconds(), peer_dab_counts.dabs, peer_dab_counts.area};
        if (covered)
            *covered = covered_pixels();
        return result;
    }

private:
    // The fixed surface starts as 0xffff in every channel; a pixel counts
    // as covered where the red channel has come at least halfway from there
    // to the paint's (30 / 255 in the library's 1.15 fixed point).
    static constexpr int half_painted_red = (0xffff + 30 * 32768 / 255) / 2;

    double covered_pixels()
    {
        auto* tiled = reinterpret_cast<MyPaintTiledSurface*>(surface);
        double count = 0;
        for (int ty = 0; ty * MYPAINT_TILE_SIZE < page_height(); ++ty)
            for (int tx = 0; tx * MYPAINT_TILE_SIZE < page_width(); ++tx) {
                MyPaintTileRequest request;
                mypaint_tile_request_init(&request, 0, tx, ty, TRUE);
                mypaint_tiled_surface_tile_request_start(tiled, &request);
                for (int i = 0; i < MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE; ++i)
                    count += request.buffer && request.buffer[4 * i] < half_painted_red;
                mypaint_tiled_surface_tile_request_end(tiled, &request);
            }
        return count;
    }

    void drop_surface()
    {
        if (surface)
            mypaint_surface_unref(surface);
        surface = nullptr;
        fixed = nullptr;
    }

    MyPaintBrush* brush = nullptr;
    MyPaintFixedTiledSurface* fixed = nullptr;
    MyPaintSurface* surface = nullptr;
};

// ---- the summary table ----

struct ratio_row {
    std::string name;
    double ratio;
    double area_ratio;
    std::string note;
};
std::vector<ratio_row>& ratio_table()
{
    static std::vector<ratio_row> rows;
    return rows;
}

const char* path_name(dab_path p)
{
    return p == dab_path::avx512 ? "avx512" : p == dab_path::avx2 ? "avx2" : p == dab_path::sse2 ? "sse2" : "scalar";
}

// ---- the cases ----

// range(0): radius; range(1): 1 on an already painted picture; range(2):
// the highest kernel path, 1 SSE2, 2 the widest the processor and FP_ISA
// allow (AVX-512 or AVX2).
void BM_Dabs(benchmark::State& state)
{
    const double radius = double(state.range(0));
    const bool touched = state.range(1) != 0;
    limit_dab_path(state.range(2) == 2 ? dab_path::avx512 : dab_path::sse2);
    const dab_path path = current_dab_path();
    our_painter ours(radius);
    peer_painter peer(radius);
    std::vector<double> our_rate, peer_rate, our_area, peer_area;
    double our_covered = 0, peer_covered = 0, our_dabs = 0, peer_dabs = 0;
    for (auto _ : state) {
        if (touched) {
            ours.new_picture();
            peer.new_picture();
            ours.stroke(&our_covered);
            peer.stroke(&peer_covered);
        }
        for (int round = 0; round < rounds(); ++round) {
            stroke_result a, b;
            auto run_ours = [&] {
                if (!touched)
                    ours.new_picture();
                a = ours.stroke(!touched && round == 0 ? &our_covered : nullptr);
            };
            auto run_peer = [&] {
                if (!touched)
                    peer.new_picture();
                b = peer.stroke(!touched && round == 0 ? &peer_covered : nullptr);
            };
            if (round % 2 == 0) {
                run_ours();
                run_peer();
            } else {
                run_peer();
                run_ours();
            }
            our_rate.push_back(a.dabs / a.seconds);
            peer_rate.push_back(b.dabs / b.seconds);
            our_area.push_back(a.area / a.seconds / 1e6);
            peer_area.push_back(b.area / b.seconds / 1e6);
            our_dabs = a.dabs;
            peer_dabs = b.dabs;
        }
        state.SetIterationTime(1);
    }
    limit_dab_path(dab_path::avx512);
    const double ratio = median(our_rate) / median(peer_rate);
    const double area_ratio = median(our_area) / median(peer_area);
    std::string note = within(our_dabs, peer_dabs, 0.05) && within(our_covered, peer_covered, 0.05)
                           ? "dabs and covered pixels agree"
                           : "DIFFER: dabs " + std::to_string(long(our_dabs)) + " / " +
                                 std::to_string(long(peer_dabs)) + ", covered " + std::to_string(long(our_covered)) +
                                 " / " + std::to_string(long(peer_covered));
    state.counters["ours_dabs/s"] = median(our_rate);
    state.counters["peer_dabs/s"] = median(peer_rate);
    state.counters["ours_areaMP/s"] = median(our_area);
    state.counters["peer_areaMP/s"] = median(peer_area);
    state.counters["ratio"] = ratio;
    state.counters["area_ratio"] = area_ratio;
    state.SetLabel(note);
    ratio_table().push_back({"dabs r" + std::to_string(state.range(0)) + (touched ? " touched " : " fresh ") +
                                 path_name(path),
                             ratio, area_ratio, note});
}

void dab_cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"radius", "touched", "path"});
    for (int path : {2, 1})
        for (int touched : {0, 1})
            for (int radius : {2, 8, 32, 128})
                b->Args({radius, touched, path});
}

BENCHMARK(BM_Dabs)->Apply(dab_cases)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The page as pixman composites it: the same tree as ours (bottom to top,
// the folder's members composited into a group image of their own, starting
// transparent, a layer clipped to the folder composited ATOP that group, the
// group then composited onto the page through its opacity), each raster
// layer premultiplied in an image of its own, a solid mask where a layer or
// the folder is below full opacity, all onto a white page. Then the page's
// display copies, as ours makes them: the 24-bit image and the reductions to
// 1/2, 1/4 and 1/8 (each of the next larger one; pixman's bilinear filter at
// a scale of exactly 2 averages each 2 x 2 block, and has fast paths from and
// to 32-bit images, which it is given).
class pixman_page {
public:
    pixman_page(Pic* pic)
    {
        const int w = pic->width, h = pic->height;
        std::vector<std::vector<node>> levels(1);
        for (int i = 0; i < pic->layer_count(); ++i) {
            Layer* layer = pic->layer_at(i);
            if (layer->kind == layer_kind_folder_end) {
                levels.emplace_back();
                continue;
            }
            node n;
            n.mode = layer->blend_key;
            n.visible = layer->visible != 0;
            if (layer->opacity < 255) {
                pixman_color_t grey{0, 0, 0, static_cast<std::uint16_t>(layer->opacity * 257)};
                n.mask = pixman_image_create_solid_fill(&grey);
            }
            if (layer->kind == layer_kind_layer) {
                n.image = premultiplied_image(pic, layer);
            } else {
                n.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
                n.members = std::move(levels.back());
                levels.pop_back();
            }
            std::vector<node>& level = levels.back();
            if (layer->clipping && !level.empty() && layer->kind == layer_kind_layer) {
                node& base = level.back();
                if (base.members.empty() && !base.clip)
                    base.clip = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
                base.clipped.push_back(std::move(n));
            } else {
                level.push_back(std::move(n));
            }
        }
        top = std::move(levels.front());
        page = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
        white = pixman_image_create_solid_fill(&white_colour);
        clear = pixman_image_create_solid_fill(&clear_colour);
        rgb = pixman_image_create_bits(PIXMAN_r8g8b8, w, h, nullptr, (3 * w + 3) / 4 * 4);
        pixman_image_t* from = page;
        for (int divisor = 2; divisor <= 8; divisor *= 2) {
            pixman_image_t* image =
                pixman_image_create_bits(PIXMAN_x8r8g8b8, w / divisor, h / divisor, nullptr, w / divisor * 4);
            reduced.push_back({from, image});
            from = image;
        }
    }
    ~pixman_page()
    {
        for (node& n : top)
            n.release();
        for (const reduction& r : reduced)
            pixman_image_unref(r.to);
        for (pixman_image_t* image : {page, white, clear, rgb})
            pixman_image_unref(image);
    }
    pixman_page(const pixman_page&) = delete;
    pixman_page& operator=(const pixman_page&) = delete;

    // The page, then its display copies; gives the seconds of the copies.
    double composite()
    {
        const int w = pixman_image_get_width(page), h = pixman_image_get_height(page);
        pixman_image_composite32(PIXMAN_OP_SRC, white, nullptr, page, 0, 0, 0, 0, 0, 0, w, h);
        composite_level(top, page, w, h);
        const stopwatch copies;
        pixman_image_composite32(PIXMAN_OP_SRC, page, nullptr, rgb, 0, 0, 0, 0, 0, 0, w, h);
        pixman_transform_t half;
        pixman_transform_init_scale(&half, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
        for (const reduction& r : reduced) {
            pixman_image_set_transform(r.from, &half);
            pixman_image_set_filter(r.from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, r.from, nullptr, r.to, 0, 0, 0, 0, 0, 0,
                                     pixman_image_get_width(r.to), pixman_image_get_height(r.to));
            pixman_image_set_transform(r.from, nullptr);
            pixman_image_set_filter(r.from, PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
        return copies.seconds();
    }

    // The largest difference in any channel between the peer's 24-bit page
    // and ours, and the share of our pixels more than 2 apart.
    std::pair<int, double> difference(const c_dib24_base* ours) const
    {
        const int w = pixman_image_get_width(rgb), h = pixman_image_get_height(rgb);
        const auto* bits = reinterpret_cast<const unsigned char*>(pixman_image_get_data(rgb));
        const int stride = pixman_image_get_stride(rgb);
        int largest = 0;
        double apart = 0;
        for (int y = 0; y < h; ++y) {
            const unsigned char* a = bits + std::size_t(y) * stride;
            const unsigned char* b = dib_row(ours, y + 1) + 3;
            for (int x = 0; x < w; ++x) {
                int most = 0;
                for (int k = 0; k < 3; ++k)
                    most = std::max(most, std::abs(int(a[3 * x + k]) - int(b[3 * x + k])));
                largest = std::max(largest, most);
                apart += most > 2;
            }
        }
        return {largest, apart / (double(w) * h)};
    }

private:
    struct node {
        pixman_image_t* image = nullptr;  // the layer's pixels, or the group's composite
        pixman_image_t* mask = nullptr;   // below full opacity
        pixman_image_t* clip = nullptr;   // a raster base's copy with its clipped layers on it
        blend_key mode = blend_normal;
        bool visible = true;
        std::vector<node> members;  // of a group, bottom to top
        std::vector<node> clipped;  // clipped to this one, bottom to top

        void release()
        {
            for (pixman_image_t* i : {image, mask, clip})
                if (i)
                    pixman_image_unref(i);
            for (node& n : members)
                n.release();
            for (node& n : clipped)
                n.release();
        }
    };
    struct reduction {
        pixman_image_t* from;
        pixman_image_t* to;
    };

    static pixman_image_t* premultiplied_image(Pic* pic, Layer* layer)
    {
        const int w = pic->width, h = pic->height;
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
        auto* bits = reinterpret_cast<unsigned char*>(pixman_image_get_data(image));
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                const unsigned char* tile = layer->base_tile(c, r)->data;
                for (int y = 0; y < 64 && r * 64 + y < h; ++y)
                    for (int x = 0; x < 64 && c * 64 + x < w; ++x) {
                        const unsigned char* s = tile + 4 * (y * 64 + x);
                        unsigned char* d = bits + 4 * (std::size_t(r * 64 + y) * w + c * 64 + x);
                        for (int k = 0; k < 3; ++k)
                            d[k] = static_cast<unsigned char>((s[k] * s[3] + 127) / 255);
                        d[3] = s[3];
                    }
            }
        return image;
    }

    static pixman_op_t op_for(blend_key mode)
    {
        return mode == blend_multiply ? PIXMAN_OP_MULTIPLY
               : mode == blend_screen ? PIXMAN_OP_SCREEN
               : mode == blend_overlay ? PIXMAN_OP_OVERLAY
                                       : PIXMAN_OP_OVER;
    }

    void composite_level(const std::vector<node>& level, pixman_image_t* dest, int w, int h)
    {
        for (const node& n : level) {
            if (!n.visible)
                continue;
            pixman_image_t* source = n.image;
            if (!n.members.empty()) {
                pixman_image_composite32(PIXMAN_OP_SRC, clear, nullptr, n.image, 0, 0, 0, 0, 0, 0, w, h);
                composite_level(n.members, n.image, w, h);
            } else if (n.clip) {
                pixman_image_composite32(PIXMAN_OP_SRC, n.image, nullptr, n.clip, 0, 0, 0, 0, 0, 0, w, h);
                source = n.clip;
            }
            // Clipped layers show only where their base has alpha: ATOP for
            // the normal mode; the other modes blend as they do on the page.
            for (const node& c : n.clipped)
                if (c.visible)
                    pixman_image_composite32(c.mode == blend_normal ? PIXMAN_OP_ATOP : op_for(c.mode), c.image, c.mask,
                                             source, 0, 0, 0, 0, 0, 0, w, h);
            pixman_image_composite32(op_for(n.mode), source, n.mask, dest, 0, 0, 0, 0, 0, 0, w, h);
        }
    }

    std::vector<node> top;
    std::vector<reduction> reduced;
    pixman_image_t* page = nullptr;
    pixman_image_t* white = nullptr;
    pixman_image_t* clear = nullptr;
    pixman_image_t* rgb = nullptr;
    pixman_color_t white_colour{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_color_t clear_colour{0, 0, 0, 0};
};

// range(0): 0 normal (the page's own modes but every layer normal), 1
// multiply, 2 screen, 3 overlay (every layer above the bottom one).
void BM_Composite(benchmark::State& state)
{
    static const blend_key modes[] = {blend_normal, blend_multiply, blend_screen, blend_overlay};
    static const char* names[] = {"normal", "multiply", "screen", "overlay"};
    const int mode = int(state.range(0));
    bench::tile_services& services = bench::installed_services();
    const page_size page = composite_page();
    auto pic = bench::ten_layer_page(services.mgr, page.width, page.height, modes[mode]);
    pixman_page peer(pic.get());
    platform::set_processor_count(1);
    delete_task_mgr();
    std::vector<double> our_seconds, peer_seconds, peer_copy_seconds;
    for (auto _ : state) {
        for (int round = 0; round < rounds(); ++round) {
            auto run_ours = [&] {
                bench::mark_every_tile(pic.get());
                const stopwatch watch;
                pic->recomposite_dirty(1);
                our_seconds.push_back(watch.seconds());
            };
            auto run_peer = [&] {
                const stopwatch watch;
                peer_copy_seconds.push_back(peer.composite());
                peer_seconds.push_back(watch.seconds());
            };
            if (round % 2 == 0) {
                run_ours();
                run_peer();
            } else {
                run_peer();
                run_ours();
            }
        }
        state.SetIterationTime(1);
    }
    platform::set_processor_count(0);
    delete_task_mgr();
    const double layer_pixels = double(page.width) * page.height * 9;
    const double ratio = median(peer_seconds) / median(our_seconds);
    state.counters["ours_MPlayers/s"] = layer_pixels / median(our_seconds) / 1e6;
    state.counters["peer_MPlayers/s"] = layer_pixels / median(peer_seconds) / 1e6;
    state.counters["peer_copies_share"] = median(peer_copy_seconds) / median(peer_seconds);
    state.counters["ratio"] = ratio;
    const auto [largest, apart] = peer.difference(pic->composite.get());
    const std::string note = "pages differ by at most " + std::to_string(largest) + ", " +
                             std::to_string(int(std::lround(100 * apart))) + " % of pixels by more than 2";
    state.SetLabel(std::string(names[mode]) + ", " + instruction_set_name(kernel_instruction_set()) + "; " + note);
    ratio_table().push_back({std::string("composite ") + names[mode] + " " +
                                 instruction_set_name(kernel_instruction_set()),
                             ratio, ratio, note});
}

BENCHMARK(BM_Composite)->ArgName("mode")->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-28s %14s %14s\n", "case", "ours/peer", "area ratio");
    for (const ratio_row& row : ratio_table())
        std::printf("%-28s %13.2fx %13.2fx  %s\n", row.name.c_str(), row.ratio, row.area_ratio, row.note.c_str());
    return 0;
}

#else

int main()
{
    std::printf("peer_libraries_bench: skipped, libmypaint-dev and libpixman-1-dev were not found when this was built\n");
    return 0;
}

#endif
