#pragma once
// Outputers turn the run's events into text: lines in a log file, progress
// on a monitor, item results of a multi-item run.
//
//   TLogConvertOutputer out; out.LogFile = "run.log";
//   out.Bind(converter.Status());   // status events -> Do... handlers
//   out.Output("Start Convert");    // "[yyyy-mm-dd hh:mm:ss:zzz] Start Convert"
#include "core/Object.h"
#include "core/RttiUtil.h"
#include "engine/ProgressMonitor.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class TConvertStatus;

class TOutputer : public TObject {
public:
    virtual void Bind(TConvertStatus& status) = 0;
    virtual void Start() {}
    // Appends "[time] text" CR LF to LogFile when it is set.
    virtual void Output(const std::string& text);

    std::string LogFile;
};

class TConvertOutputer : public TOutputer {
public:
    void Bind(TConvertStatus& status) override;
    TConvertStatus* Status() const { return FStatus; }

protected:
    virtual void DoError() = 0;
    virtual void DoMessage() = 0;
    virtual void DoStart() = 0;
    virtual void DoEnd() = 0;
    virtual void DoProgress() = 0;

    TConvertStatus* FStatus = nullptr; // not owned
};

// The command line's outputer: the log file, and a progress line on the
// terminal (standard error) when there is one. The progress line never goes
// into the log file.
class TLogConvertOutputer : public TConvertOutputer {
public:
    TLogConvertOutputer();
    explicit TLogConvertOutputer(const TClassArgs& args);
    ~TLogConvertOutputer() override;
    // A progress monitor shown during each item (owned); none by default
    // unless standard error is a terminal.
    void SetProgressMonitor(std::unique_ptr<TProgressMonitor> monitor) { FMonitor = std::move(monitor); }

protected:
    void DoError() override;
    void DoMessage() override;
    void DoStart() override;
    void DoEnd() override;
    void DoProgress() override;

private:
    std::unique_ptr<TProgressMonitor> FMonitor;
};

// The graphical run's outputer, built on the monitor interface: lines go to
// OnOutputLine (the run dialog's text) and the log file, counts to Monitor.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();
    explicit TProgressConvertOutputer(std::unique_ptr<TProgressMonitor> monitor);
    ~TProgressConvertOutputer() override;

    void Start() override;
    void Output(const std::string& text) override;
    TProgressMonitor& Monitor() const { return *FMonitor; }
    void SetMonitor(std::unique_ptr<TProgressMonitor> monitor) { FMonitor = std::move(monitor); }

    std::function<void(const std::string&)> OnOutputLine;
    std::function<void()> OnClear;

protected:
    void DoError() override;
    void DoMessage() override;
    void DoStart() override;
    void DoEnd() override;
    void DoProgress() override;

private:
    std::unique_ptr<TProgressMonitor> FMonitor;
};

// Results of the items of a multi-item run.
class TBatchOutputer : public TObject {
public:
    virtual void SetItemName(const std::string& name) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetRows(long long n) = 0;
    virtual void SetDestName(const std::string& text) = 0;
    virtual void Start() = 0;
    virtual void SetItemCount(int n) = 0;
    virtual void End(long long total) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Item progress on a monitor: done items against the item count.
class TProgressBatchOutputer : public TBatchOutputer {
public:
    explicit TProgressBatchOutputer(std::unique_ptr<TProgressMonitor> monitor,
                                    const std::string& unit = "tables");
    ~TProgressBatchOutputer() override;

    void SetItemName(const std::string& name) override;
    void SetStatus(const std::string& text) override;
    void SetRows(long long n) override;
    void SetDestName(const std::string& text) override;
    void Start() override;
    void SetItemCount(int n) override;
    void End(long long total) override;
    void ShowMessage(const std::string& text) override;

    TProgressMonitor& Monitor() const { return *FMonitor; }
    int DoneCount() const { return FDoneCount; }

private:
    void Refresh();
    std::unique_ptr<TProgressMonitor> FMonitor;
    std::string FItemName, FDestName;
    long long FRows = 0;
    int FDoneCount = 0;
    int FItemTotal = 0;
};

} // namespace velmora
