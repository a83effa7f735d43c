// Every tag the host sets is set inside a tagging section, so that tagging
// can be closed for good at exit: once closed, and once the sections under
// way have ended, no object is ever tagged again. The JVM then has nothing
// left to report freed, which is what lets it exit without meeting its own
// service thread in the middle of a batch of frees.
//
// Sections and counts are kept in cache-line-sized shards picked per thread,
// so that allocating threads do not fight over one line.
#ifndef QUARNEL_JVMTI_OBJECTS_TAG_GATE_H
#define QUARNEL_JVMTI_OBJECTS_TAG_GATE_H

#include <cstdint>

class TTaggingSection {
public:
    TTaggingSection();
    ~TTaggingSection();
    TTaggingSection(const TTaggingSection&) = delete;
    TTaggingSection& operator=(const TTaggingSection&) = delete;

    // False once tagging is closed: set no tag then.
    bool open() const { return m_Open; }

    // One allocation tag set inside this section.
    void countAllocationTag();

private:
    struct TShard* m_Shard;
    bool m_Open;
};

// Closes tagging and waits until no section is under way.
void closeTagging();

bool taggingClosed();

// Allocation tags set since the start, over all threads.
uint64_t allocationTagsSet();

#endif
