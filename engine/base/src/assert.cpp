/*
 * Sends every failed assertion to one replaceable handler held in an atomic pointer. The default
 * handler logs an error and, unless NDEBUG is defined, aborts. AssertCapture swaps in a counting
 * handler for its lifetime and puts the earlier one back when it ends. The count and last message
 * belong to the file, not to a capture, so starting a nested capture also resets what the outer
 * one reports.
 */
#include "engine/assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace engine {
namespace {

void DefaultHandler(const char* condition, const char* message, const char* file, int line) {
    Log::Error(std::string("Assert failed: ") + message + " (" + condition + ") at " + file + ":" +
               std::to_string(line));
#ifndef NDEBUG
    std::abort();
#endif
}

std::atomic<AssertHandler> currentHandler{&DefaultHandler};

// The capture's state: asserts are rare, and tests capture them on one thread.
int capturedCount = 0;
// Keeps the caller's pointer, not a copy, so the text must live until its last read, as a string
// literal does.
const char* capturedMessage = "";

void CountingHandler(const char*, const char* message, const char*, int) {
    ++capturedCount;
    capturedMessage = message;
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    // Null becomes the default handler, so the stored pointer is never null and AssertFailed can
    // call it unchecked.
    return currentHandler.exchange(handler ? handler : &DefaultHandler);
}

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    currentHandler.load()(condition, message ? message : "", file, line);
}

AssertCapture::AssertCapture() : previous_(SetAssertHandler(&CountingHandler)) {
    capturedCount = 0;
    capturedMessage = "";
}

AssertCapture::~AssertCapture() {
    SetAssertHandler(previous_);
}

int AssertCapture::Count() const {
    return capturedCount;
}

const char* AssertCapture::LastMessage() const {
    return capturedMessage;
}

}  // namespace engine
