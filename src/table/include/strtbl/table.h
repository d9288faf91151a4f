/* strtbl/table.h: reading and writing string tables, the files that strtbl makes.
 *
 * A table is eight records in the order Message1, Message2, Copyright1 ...
 * Copyright6. Each record is its value's length, four bytes with the most
 * significant first, followed by that many bytes. There is no header and no
 * terminator. Plain C99; nothing here allocates.
 *
 * No function here dereferences a NULL pointer: each says what a NULL
 * argument gives, its error result (or, for strtbl_encode_length, nothing
 * written). */
#ifndef STRTBL_TABLE_H
#define STRTBL_TABLE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this library and of the programs it comes with. */
#define STRTBL_VERSION_MAJOR 1
#define STRTBL_VERSION_MINOR 4
#define STRTBL_VERSION_PATCH 0
#define STRTBL_VERSION_STRING "1.4.0"

#define STRTBL_ENTRY_COUNT 8

/* The eight keys, once for C and C++: X(INDEX_NAME, "Key") for each, in the records' order.
   The converter's search, its messages and strtbl-dump all take the keys from here. */
#define STRTBL_ENTRY_KEYS(X)           \
    X(STRTBL_MESSAGE1, "Message1")     \
    X(STRTBL_MESSAGE2, "Message2")     \
    X(STRTBL_COPYRIGHT1, "Copyright1") \
    X(STRTBL_COPYRIGHT2, "Copyright2") \
    X(STRTBL_COPYRIGHT3, "Copyright3") \
    X(STRTBL_COPYRIGHT4, "Copyright4") \
    X(STRTBL_COPYRIGHT5, "Copyright5") \
    X(STRTBL_COPYRIGHT6, "Copyright6")

/* The index of each entry in a table and in `values`: STRTBL_MESSAGE1 ... STRTBL_COPYRIGHT6. */
#define STRTBL_ENTRY_INDEX_(name, key) name,
enum strtbl_entry_index { STRTBL_ENTRY_KEYS(STRTBL_ENTRY_INDEX_) STRTBL_ENTRY_INDEX_END_ };
#undef STRTBL_ENTRY_INDEX_

/* One value: `length` bytes at `bytes`, which need not end in a NUL. An empty value may
   have NULL `bytes`; a NULL `bytes` with a nonzero `length` is no value, and the
   functions below that take values refuse it. */
typedef struct strtbl_value {
    const char* bytes;
    uint32_t length;
} strtbl_value;

/* "Message1", "Message2", "Copyright1" ... "Copyright6" for 0..7; NULL for any other index. */
const char* strtbl_entry_key(int index);

/* Splits a whole table into its eight values, which point into `data`. Returns 0, or -1 when
   `data` is not exactly eight records (fewer bytes than a length says, bytes after the eighth
   record), when `values` is NULL, or when `data` is NULL and `size` is not 0; never reads
   outside [data, data + size). `values` is written only when 0 is returned. */
int strtbl_parse(const void* data, size_t size, strtbl_value values[STRTBL_ENTRY_COUNT]);

/* The size of the table that holds these values. 0, which no table is, when it would not
   fit in a size_t, when `values` is NULL, or when a value has NULL `bytes` and a nonzero
   `length`. Only the values' lengths and pointers are read, never their bytes. */
size_t strtbl_encoded_size(const strtbl_value values[STRTBL_ENTRY_COUNT]);

/* Writes that table into `out`; returns the bytes written, strtbl_encoded_size(values).
   Returns 0 and writes nothing when `capacity` is too small, when `out` is NULL (whatever
   `capacity` says), or when strtbl_encoded_size(values) is 0. */
size_t strtbl_encode(const strtbl_value values[STRTBL_ENTRY_COUNT], void* out, size_t capacity);

/* The four bytes that come before a value of `length` bytes, for writers that send each
   record's value from where it is held instead of building the table in one buffer.
   A NULL `out` is left alone: nothing is written. */
void strtbl_encode_length(uint32_t length, unsigned char out[4]);

#ifdef __cplusplus
}
#endif

#endif /* STRTBL_TABLE_H */
