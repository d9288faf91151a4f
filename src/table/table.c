/* The string table format, defined once: parsing, sizing and encoding tables of eight records. */
#include "strtbl/table.h"

#include <string.h>

#define STRTBL_KEY_TEXT_(name, key) key,
static const char* const kEntryKeys[STRTBL_ENTRY_COUNT] = {STRTBL_ENTRY_KEYS(STRTBL_KEY_TEXT_)};
#undef STRTBL_KEY_TEXT_

/* The count that callers size arrays with is the length of the key list. */
typedef char strtbl_count_matches_keys[STRTBL_ENTRY_INDEX_END_ == STRTBL_ENTRY_COUNT ? 1 : -1];

enum { kLengthBytes = 4 };

const char* strtbl_entry_key(int index) { return index >= 0 && index < STRTBL_ENTRY_COUNT ? kEntryKeys[index] : NULL; }

void strtbl_encode_length(uint32_t length, unsigned char out[4]) {
    if (out == NULL) return;
    /* Shifts, not the machine's byte order: the same bytes on every machine. */
    out[0] = (unsigned char)(length >> 24);
    out[1] = (unsigned char)(length >> 16);
    out[2] = (unsigned char)(length >> 8);
    out[3] = (unsigned char)length;
}

int strtbl_parse(const void* data, size_t size, strtbl_value values[STRTBL_ENTRY_COUNT]) {
    const unsigned char* bytes = (const unsigned char*)data;
    size_t offset = 0;
    strtbl_value parsed[STRTBL_ENTRY_COUNT];
    int index;
    if (values == NULL || (bytes == NULL && size != 0)) return -1;
    for (index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        uint32_t length;
        /* Each comparison is against what remains, so that no sum can overflow. */
        if (size - offset < kLengthBytes) return -1;
        length = ((uint32_t)bytes[offset] << 24) | ((uint32_t)bytes[offset + 1] << 16) |
                 ((uint32_t)bytes[offset + 2] << 8) | (uint32_t)bytes[offset + 3];
        offset += kLengthBytes;
        if (length > size - offset) return -1;
        parsed[index].bytes = (const char*)bytes + offset;
        parsed[index].length = length;
        offset += length;
    }
    if (offset != size) return -1;
    /* `values` is written only for a table that parsed. */
    memcpy(values, parsed, sizeof parsed);
    return 0;
}

size_t strtbl_encoded_size(const strtbl_value values[STRTBL_ENTRY_COUNT]) {
    size_t size = 0;
    int index;
    if (values == NULL) return 0;
    for (index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        const size_t record = (size_t)values[index].length;
        /* Refused here, so that strtbl_encode, which sizes first, never copies from NULL. */
        if (values[index].bytes == NULL && record != 0) return 0;
        if (record > (size_t)-1 - kLengthBytes - size) return 0;
        size += kLengthBytes + record;
    }
    return size;
}

size_t strtbl_encode(const strtbl_value values[STRTBL_ENTRY_COUNT], void* out, size_t capacity) {
    unsigned char* next = (unsigned char*)out;
    const size_t size = strtbl_encoded_size(values);
    int index;
    if (next == NULL || size == 0 || size > capacity) return 0;
    for (index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        strtbl_encode_length(values[index].length, next);
        next += kLengthBytes;
        if (values[index].length > 0) memcpy(next, values[index].bytes, values[index].length);
        next += values[index].length;
    }
    return size;
}
