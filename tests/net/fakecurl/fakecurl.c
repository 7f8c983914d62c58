/* A libcurl stand-in that exports the first nine entry points the terminal resolves but not
 * curl_formfree, so loading it must fail. Nothing here is meant to be called for real. */
#include <stddef.h>

#if defined(_WIN32)
#define FAKECURL_EXPORT __declspec(dllexport)
#else
#define FAKECURL_EXPORT __attribute__((visibility("default")))
#endif

static int global_init_calls = 0;

FAKECURL_EXPORT int fakecurl_global_init_calls(void) { return global_init_calls; }

FAKECURL_EXPORT int curl_global_init(long flags) { (void)flags; ++global_init_calls; return 0; }
FAKECURL_EXPORT void *curl_easy_init(void) { return NULL; }
FAKECURL_EXPORT int curl_easy_setopt(void *handle, int option, ...) { (void)handle; (void)option; return 0; }
FAKECURL_EXPORT int curl_easy_perform(void *handle) { (void)handle; return 0; }
FAKECURL_EXPORT int curl_easy_getinfo(void *handle, int info, ...) { (void)handle; (void)info; return 0; }
FAKECURL_EXPORT void curl_easy_cleanup(void *handle) { (void)handle; }
FAKECURL_EXPORT void *curl_slist_append(void *list, const char *text) { (void)text; return list; }
FAKECURL_EXPORT void curl_slist_free_all(void *list) { (void)list; }
FAKECURL_EXPORT int curl_formadd(void **first, void **last, ...) { (void)first; (void)last; return 0; }
/* curl_formfree is missing on purpose. */
FAKECURL_EXPORT void curl_global_cleanup(void) {}
