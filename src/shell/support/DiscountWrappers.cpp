#include "shell/support/DiscountWrappers.h"

extern "C" {
#include <mkdio.h>
}

MarkdownDocument *mkd_string_wrapper(const char *text, int32_t length, uint32_t flags) {
    return mkd_string(text, length, flags);
}

int mkd_compile_wrapper(MarkdownDocument *document, uint32_t flags) {
    return mkd_compile(document, flags);
}

int mkd_document_wrapper(MarkdownDocument *document, char **html) {
    return mkd_document(document, html);
}

void mkd_cleanup_wrapper(MarkdownDocument *document) {
    mkd_cleanup(document);
}
