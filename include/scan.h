// Number scanning for the text headers of image and neighbourhood files.
#ifndef MIRDASK_SCAN_H
#define MIRDASK_SCAN_H

// One integer as the format "%d" reads it: white space skipped, an optional sign, at least one
// digit. Unlike the C scanner it refuses a value beyond the int range instead of wrapping it.
// On success `p` is left after the last digit.
bool scanInt(const char*& p, int& value);

#endif
