#pragma once

// libcurl is loaded at run time (GlobalConfig::initLibcurl), never linked: the program refuses
// to start without it, and tests swap in an incomplete stand-in. The header only lends types.
#include <curl/curl.h>

// The eleven libcurl entry points, in the order they are resolved. All null until
// initLibcurl() succeeds; stable afterwards, so any thread may call through them.
struct CurlApi
{
    using GlobalInitFn = CURLcode (*)(long flags);
    using EasyInitFn = CURL *(*)();
    using EasySetoptFn = CURLcode (*)(CURL *handle, CURLoption option, ...);
    using EasyPerformFn = CURLcode (*)(CURL *handle);
    using EasyGetinfoFn = CURLcode (*)(CURL *handle, CURLINFO info, ...);
    using EasyCleanupFn = void (*)(CURL *handle);
    using SlistAppendFn = curl_slist *(*)(curl_slist *list, const char *text);
    using SlistFreeAllFn = void (*)(curl_slist *list);
    using FormaddFn = CURLFORMcode (*)(curl_httppost **first, curl_httppost **last, ...);
    using FormfreeFn = void (*)(curl_httppost *form);
    using GlobalCleanupFn = void (*)();

    GlobalInitFn global_init = nullptr;
    EasyInitFn easy_init = nullptr;
    EasySetoptFn easy_setopt = nullptr;
    EasyPerformFn easy_perform = nullptr;
    EasyGetinfoFn easy_getinfo = nullptr;
    EasyCleanupFn easy_cleanup = nullptr;
    SlistAppendFn slist_append = nullptr;
    SlistFreeAllFn slist_free_all = nullptr;
    FormaddFn formadd = nullptr;
    FormfreeFn formfree = nullptr;
    GlobalCleanupFn global_cleanup = nullptr;
};
