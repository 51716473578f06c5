// Minimum and maximum of the numeric types. Of two equal values every one
// of them returns the second argument (for doubles this shows with 0.0 and
// -0.0), which callers may rely on.
#pragma once

inline double min_double(double a, double b) { return a >= b ? b : a; }
inline double max_double(double a, double b) { return a > b ? a : b; }
inline int min_int(int a, int b) { return a < b ? a : b; }
inline int max_int(int a, int b) { return b < a ? a : b; }
inline int min_long(int a, int b) { return a < b ? a : b; }
inline int max_long(int a, int b) { return b < a ? a : b; }
inline unsigned min_unsigned(unsigned a, unsigned b) { return a < b ? a : b; }
inline unsigned max_unsigned(unsigned a, unsigned b) { return b < a ? a : b; }
// The lower address (the second when equal); caps a scan window at the end
// of a buffer.
inline const unsigned char* min_ptr(const unsigned char* a, const unsigned char* b) { return a < b ? a : b; }
inline unsigned char* min_ptr(unsigned char* a, unsigned char* b) { return a < b ? a : b; }
