#pragma once

#include <cstdint>

// Thin glue over the Discount Markdown library, so that its C header stays out of the rest of the
// program. Each forwards to the library function of the same name.
using MarkdownDocument = void;

MarkdownDocument *mkd_string_wrapper(const char *text, int32_t length, uint32_t flags);
int mkd_compile_wrapper(MarkdownDocument *document, uint32_t flags);
int mkd_document_wrapper(MarkdownDocument *document, char **html);
void mkd_cleanup_wrapper(MarkdownDocument *document);
