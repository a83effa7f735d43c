#include "sampling/thread_info.h"

TThreadInfo::TThreadInfo(const JVMPI_Event* event)
    : m_Env(event->u.thread_start.thread_env_id),
      m_Name(event->u.thread_start.thread_name ? event->u.thread_start.thread_name : "") {}

void TThreadInfo::handleTrace(const JVMPI_CallTrace&) {}

void TThreadInfo::countDirect(const JVMPI_CallTrace&) {}
