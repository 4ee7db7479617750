/*
 * Reads a byte stream at given positions, either at once on the caller's thread or queued for a
 * single worker thread. Request queues a read, Worker carries it out through ReadNow, Complete
 * files the result by sequence number, and WaitForNext hands results back in the order of the
 * requests. CAsyncIo's m_lock guards the queues and flags but is not held during a read, while the
 * stream's own lock keeps each seek together with its read. A flush turns the queued reads into
 * aborted results, which still have to be collected.
 */
#include "dshow/asyncio.h"

#include <chrono>
#include <iterator>

#include "win32/file.h"
#include "win32/handle.h"

CFileAsyncStream::~CFileAsyncStream() { CloseFile(); }

HRESULT CFileAsyncStream::Open(LPCSTR path) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // The old file is closed first, so after a failed Open the stream has no file at all.
  CloseFile();
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  m_file = h;
  return S_OK;
}

void CFileAsyncStream::CloseFile() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_file) CloseHandle(m_file);
  m_file = nullptr;
}

HRESULT CFileAsyncStream::SetPointer(LONGLONG pos) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_file) return E_UNEXPECTED;
  LARGE_INTEGER li;
  li.QuadPart = pos;
  if (!SetFilePointerEx(m_file, li, nullptr, FILE_BEGIN)) return HRESULT_FROM_WIN32(GetLastError());
  // A position past the end gives S_FALSE, and ReadNow then skips the read. The exact end is still
  // valid and reads zero bytes.
  return pos > Size() ? S_FALSE : S_OK;
}

HRESULT CFileAsyncStream::Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_file) return E_UNEXPECTED;
  DWORD got = 0;
  if (!ReadFile(m_file, buffer, length, &got, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
  if (read) *read = got;
  return got == length ? S_OK : S_FALSE;
}

LONGLONG CFileAsyncStream::Size(LONGLONG* available) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  LARGE_INTEGER li;
  li.QuadPart = 0;
  if (m_file) GetFileSizeEx(m_file, &li);
  if (available) *available = li.QuadPart;
  return li.QuadPart;
}

CAsyncIo::CAsyncIo(CAsyncStream* stream) : m_pStream(stream) {}

CAsyncIo::~CAsyncIo() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_exit = true;
    m_work.notify_all();
  }
  // The join happens after the lock is released, because the worker needs that lock to wake up and
  // see m_exit. Reads still queued are dropped.
  if (m_worker.joinable()) m_worker.join();
}

BOOL CAsyncIo::IsAligned(LONGLONG value) const {
  LONGLONG align = m_pStream->Alignment();
  return align <= 1 || (value % align) == 0;
}

HRESULT CAsyncIo::ReadNow(LONGLONG pos, LONG length, BYTE* buffer, LONG* actual) {
  // The worker and synchronous callers share one file position, so no other read may come between
  // the seek and the read.
  m_pStream->Lock();
  DWORD got = 0;
  HRESULT hr = m_pStream->SetPointer(pos);
  if (hr == S_OK) hr = m_pStream->Read(buffer, static_cast<DWORD>(length), FALSE, &got);
  m_pStream->Unlock();
  if (actual) *actual = static_cast<LONG>(got);
  return hr;
}

HRESULT CAsyncIo::Request(LONGLONG pos, LONG length, BOOL aligned, BYTE* buffer, LPVOID context, DWORD_PTR user) {
  if (!buffer || length < 0) return E_POINTER;
  if (aligned && (!IsAligned(pos) || !IsAligned(length) || !IsAligned(reinterpret_cast<LONG_PTR>(buffer))))
    return VFW_E_BADALIGN;
  LONGLONG total = m_pStream->Size();
  // A read that starts exactly at the end is accepted and completes with zero bytes.
  if (pos > total) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
  // A read that runs past the end is cut there (the result tells it was short).
  std::lock_guard<std::mutex> g(m_lock);
  // Tested under the same lock that BeginFlush holds while it empties the queue, so no request can
  // slip in behind it.
  if (m_flushing) return VFW_E_WRONG_STATE;
  // The worker starts with the first request; a reader that is only used synchronously never gets
  // a thread.
  if (!m_worker.joinable()) m_worker = std::thread([this] { Worker(); });
  m_queue.push_back({pos, length, buffer, context, user, S_OK, 0, m_nextSeq++});
  m_work.notify_one();
  return S_OK;
}

void CAsyncIo::Worker() {
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    m_work.wait(g, [&] { return m_exit || !m_queue.empty(); });
    if (m_exit) return;
    Item item = m_queue.front();
    m_queue.pop_front();
    ++m_inProgress;
    // WaitForNext compares finished requests with this number while the lock is released for the
    // read.
    m_inProgressSeq = item.seq;
    g.unlock();
    item.hr = ReadNow(item.pos, item.length, item.buffer, &item.actual);
    g.lock();
    --m_inProgress;
    Complete(item);
    m_done.NotifyAll();
  }
}

// Keeps the results sorted by age, searching from the back. If a flush files 4 and 5 while 3 is
// still being read, 3 is later put in front of both.
void CAsyncIo::Complete(const Item& item) {
  auto it = m_completed.end();
  while (it != m_completed.begin() && std::prev(it)->seq > item.seq) --it;
  m_completed.insert(it, item);
}

HRESULT CAsyncIo::WaitForNext(DWORD timeout, LPVOID* context, DWORD_PTR* user, LONG* actual) {
  if (!context || !user) return E_POINTER;
  *context = nullptr;
  *user = 0;
  std::unique_lock<std::mutex> g(m_lock);
  // A request is handed back only after every older one, even when flushing
  // aborted younger ones while an older read was still going on.
  auto ready = [&] {
    if (!m_completed.empty()) return m_inProgress == 0 || m_completed.front().seq < m_inProgressSeq;
    return m_flushing && m_queue.empty() && m_inProgress == 0;
  };
  if (!m_done.WaitFor(g, timeout, ready)) return VFW_E_TIMEOUT;
  // The wait ended without a result, which happens only during a flush with nothing left to hand
  // back.
  if (m_completed.empty()) return VFW_E_WRONG_STATE;
  Item item = m_completed.front();
  m_completed.pop_front();
  *context = item.context;
  *user = item.user;
  if (actual) *actual = item.actual;
  return item.hr;
}

HRESULT CAsyncIo::SyncReadAligned(LONGLONG pos, LONG length, BYTE* buffer, LONG* actual) {
  if (!buffer) return E_POINTER;
  if (!IsAligned(pos) || !IsAligned(length) || !IsAligned(reinterpret_cast<LONG_PTR>(buffer))) return VFW_E_BADALIGN;
  return ReadNow(pos, length, buffer, actual);
}

HRESULT CAsyncIo::SyncRead(LONGLONG pos, LONG length, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  LONG actual = 0;
  HRESULT hr = ReadNow(pos, length, buffer, &actual);
  // A short read is reported even if the stream called it a success: 100 bytes asked at 950 of
  // 1000 bring 50 and S_FALSE.
  if (SUCCEEDED(hr) && actual < length) hr = S_FALSE;
  return hr;
}

HRESULT CAsyncIo::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = m_pStream->Size(available);
  return *available < *total ? VFW_S_ESTIMATED : S_OK;
}

HRESULT CAsyncIo::Alignment(LONG* align) {
  if (!align) return E_POINTER;
  *align = static_cast<LONG>(m_pStream->Alignment());
  return S_OK;
}

// The stream is told to abort before the lock is taken. A read the worker has already begun is not
// cancelled here and completes with its own result.
HRESULT CAsyncIo::BeginFlush() {
  m_pStream->SetAborting(true);
  std::lock_guard<std::mutex> g(m_lock);
  m_flushing = true;
  for (auto& item : m_queue) {
    item.hr = HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED);
    item.actual = 0;
    Complete(item);
  }
  m_queue.clear();
  m_done.NotifyAll();
  return S_OK;
}

HRESULT CAsyncIo::EndFlush() {
  m_pStream->SetAborting(false);
  std::lock_guard<std::mutex> g(m_lock);
  m_flushing = false;
  return S_OK;
}

// Counts the requests that WaitForNext has yet to hand back, finished ones included.
size_t CAsyncIo::Outstanding() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_queue.size() + m_completed.size() + static_cast<size_t>(m_inProgress);
}
