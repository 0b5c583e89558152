/*
 * Byte-level helpers for GBK texts: conversion to and from raw byte blocks, reading an integer,
 * splitting on a delimiter, and formatting numbers and dates. Each byte of 0x80 or above is taken
 * as the lead of a two-byte pair, so scanning steps over whole characters. textToInteger first
 * maps pairs with lead 0xA3, and a few others, onto single ASCII bytes before reading digits.
 * dateTimeText joins decimal fields with unit words converted once from UTF-8 and kept for later
 * calls.
 */
#include "app/TextOps.h"

#include <cstdio>

#include "app/GbkCodec.h"

namespace app {

namespace {

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x80;
}

std::string fullWidthToAscii(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (!isLeadByte(lead)) {
            out.push_back(char(lead));
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            break; // a lead byte with nothing after it is dropped
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        // The trail minus 0x80 gives the ASCII byte: A3 B1 becomes 0x31, the digit 1, and A3 AD
        // becomes 0x2D, a minus sign. Pairs matching no rule are copied whole.
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            out.push_back(char(trail - 0x80));
        else if (lead == 0xA1 && trail == 0xA1)
            out.push_back(' ');
        else if (lead == 0xA1 && trail == 0xAB)
            out.push_back('~');
        else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF))
            out.push_back('*');
        else
            out.append(text.substr(i, 2));
        i += 2;
    }
    return out;
}

bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

ByteBlock textToBytes(const GbkText& text)
{
    return text.bytes();
}

GbkText bytesToText(const ByteBlock& bytes)
{
    // Stops at the first zero byte, so "ab\0cd" gives "ab".
    const auto zero = bytes.find('\0');
    return GbkText::fromBytes(zero == ByteBlock::npos ? bytes : bytes.substr(0, zero));
}

std::int32_t textToInteger(const GbkText& text)
{
    const std::string ascii = fullWidthToAscii(text.bytes());
    size_t i = 0;
    while (i < ascii.size() && isCSpace(ascii[i]))
        ++i;
    bool negative = false;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-'))
        negative = ascii[i++] == '-';
    std::uint32_t value = 0; // unsigned, so that out-of-range input wraps instead of being undefined
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9')
        value = value * 10u + std::uint32_t(ascii[i++] - '0');
    // Negation wraps in unsigned arithmetic: "-5" gives 2^32-5, which converts back to -5, and
    // "4294967297" wraps to 1. Reading stops at the first non-digit, so empty or non-numeric text
    // gives 0.
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

GbkTexts splitText(const GbkText& gbkText, const GbkText& gbkDelimiter, std::optional<std::int32_t> limit)
{
    std::optional<std::int32_t> remaining = limit;
    // A negative limit is treated like zero and yields no pieces; no limit splits at every
    // delimiter.
    if (remaining && *remaining < 0)
        remaining = 0;
    GbkTexts pieces;
    // Empty text gives no pieces at all, not one empty piece.
    if (gbkText.empty() || (remaining && *remaining == 0))
        return pieces;
    if (gbkDelimiter.empty())
        return {gbkText};

    const std::string_view text = gbkText.bytes();
    const std::string_view delimiter = gbkDelimiter.bytes();
    const auto piece = [&](std::size_t start, std::size_t length = std::string_view::npos) {
        return GbkText::fromBytes(std::string(text.substr(start, length)));
    };

    size_t pieceStart = 0;
    size_t cursor = 0;
    // "a,b,,c" split on "," gives "a", "b", "", "c". A trailing delimiter adds no empty last
    // piece, and with limit 1, "a,b" gives only "a": the rest is dropped.
    while (text.size() - cursor >= delimiter.size()) {
        if (text.compare(cursor, delimiter.size(), delimiter) == 0) {
            pieces.push_back(piece(pieceStart, cursor - pieceStart));
            cursor += delimiter.size();
            pieceStart = cursor;
            if (remaining && --*remaining == 0)
                return pieces;
            continue;
        }
        // Steps over whole characters, so a delimiter matches only where a character starts. A
        // lone lead byte at the end stops the scan, and the rest becomes the last piece.
        if (isLeadByte(static_cast<unsigned char>(text[cursor]))) {
            if (cursor + 1 >= text.size())
                break;
            cursor += 2;
        } else {
            cursor += 1;
        }
    }
    if (pieceStart < text.size())
        pieces.push_back(piece(pieceStart));
    return pieces;
}

GbkText decimalText(std::int32_t value)
{
    return GbkText::fromBytes(std::to_string(value)); // ASCII digits: the same bytes in GBK
}

GbkText dateTimeText(const std::tm& t)
{
    static const GbkText year = gbkFromUtf8("年"), month = gbkFromUtf8("月"), day = gbkFromUtf8("日");
    static const GbkText hour = gbkFromUtf8("时"), minute = gbkFromUtf8("分"), second = gbkFromUtf8("秒");
    auto n = [](int v) { return decimalText(v); };

    GbkText out = n(t.tm_year + 1900) + year + n(t.tm_mon + 1) + month + n(t.tm_mday) + day;
    // The time runs only as far as its last nonzero field: 9:05:00 gives "9时5分", 9:00:30 gives
    // "9时0分30秒", and midnight leaves the date alone.
    if (t.tm_sec != 0)
        out += n(t.tm_hour) + hour + n(t.tm_min) + minute + n(t.tm_sec) + second;
    else if (t.tm_min != 0)
        out += n(t.tm_hour) + hour + n(t.tm_min) + minute;
    else if (t.tm_hour != 0)
        out += n(t.tm_hour) + hour;
    return out;
}

GbkText currentDateTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into local rather than a shared static result, so concurrent calls do not
    // overwrite each other.
    localtime_r(&now, &local);
    return dateTimeText(local);
}

} // namespace app
