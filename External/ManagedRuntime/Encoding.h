#pragma once

// System.Text.Encoding: conversion between strings and bytes in UTF-8 and
// 7-bit ASCII (no byte-order mark), the encodings looked up by name.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System::Text
{
struct Encoding : Object
{
    // 65001 for UTF-8, 20127 for ASCII.
    int32_t _codePage;

    static Encoding* get_UTF8();
    static Encoding* get_ASCII();
    // By web name, ASCII case ignored: "utf-8" (or "utf8") and "us-ascii" (or
    // "ascii"); any other name raises ArgumentException.
    static Encoding* GetEncoding(String* name);

    int32_t get_CodePage() { return _codePage; }
    String* get_WebName();
    // ASCII turns every character above 127 into '?'.
    ri2var::Array<uint8_t>* GetBytes(String* text);
    // Invalid UTF-8 becomes replacement characters; ASCII bytes above 127 become '?'.
    String* GetString(ri2var::Array<uint8_t>* bytes);
    String* GetString(ri2var::Array<uint8_t>* bytes, int32_t index, int32_t count);

    static void Describe(ri2var::ClassBuilder<Encoding>& c);
};
} // namespace System::Text
