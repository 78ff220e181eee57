/*
 * Shared helpers used by both platform files. formatSerial writes a 32-bit serial as eight
 * upper-case hex digits. splitParameters cuts a parameter string into words, where quotes group
 * spaces and backslashes escape quotes.
 */
#include "platform/platform.h"

namespace ravelo::platform {

std::wstring formatSerial(std::uint32_t serial)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out(8, L'0');
    // The string fills from the right, one digit per four bits, so leading zeros stay: 0x1A2B
    // gives 00001A2B.
    for (int i = 7; i >= 0; --i, serial >>= 4)
        out[static_cast<std::size_t>(i)] = digits[serial & 0xF];
    return out;
}

std::vector<std::wstring> splitParameters(const std::wstring &text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A whole run of n backslashes is read at once. i ends on the run's last backslash, or on
        // the quote when it is literal, and the loop's ++i then moves past it.
        if (c == L'\\') {
            std::size_t n = 0;
            while (i + n < text.size() && text[i + n] == L'\\')
                ++n;
            if (i + n < text.size() && text[i + n] == L'"') {
                // 2k backslashes and a quote: k backslashes, the quote delimits;
                // 2k+1: k backslashes and a literal quote.
                word.append(n / 2, L'\\');
                if (n % 2) {
                    word += L'"';
                    i += n;
                } else {
                    // The quote is left unread so the next pass toggles quoting with it.
                    i += n - 1;
                }
            } else {
                word.append(n, L'\\');
                i += n - 1;
            }
            inWord = true;
        } else if (c == L'"') {
            // A quote is dropped but still marks a word, so a pair of quotes alone yields an empty
            // word.
            quoted = !quoted;
            inWord = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word is pushed here because no trailing space ends it.
    if (inWord)
        words.push_back(word);
    return words;
}

} // namespace ravelo::platform
