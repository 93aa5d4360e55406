#ifndef RUZ_BASE_TEXTFILTER_H
#define RUZ_BASE_TEXTFILTER_H

// The text filters: the reader and the writer of text over flows.
#include "ruz/base/textreader.h"
#include "ruz/base/textwriter.h"

#endif
