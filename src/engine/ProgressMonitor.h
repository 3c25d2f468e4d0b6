#pragma once
// Progress displays driven by the outputers. TTextProgressMonitor works out
// the texts (counts, percent, elapsed and remaining time) and leaves showing
// them to a descendant: the terminal line here, window controls in the
// interface.
#include "core/Object.h"

#include <cstdio>
#include <string>

namespace velmora {

class TProgressMonitor : public TObject {
public:
    virtual void SetMax(long long n) = 0;
    virtual void SetProgress(long long n) = 0;
    virtual void SetFinal(long long n) = 0;
    virtual void Reset() = 0;
    virtual void SetMessage(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void AppendStatus(const std::string& text) { (void)text; }

    double StartTick = 0;
    long long UpdateStep = 1;
    std::string Unit = "records";
};

class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetMax(long long) override {}
    void SetProgress(long long) override {}
    void SetFinal(long long) override {}
    void Reset() override {}
    void SetMessage(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
};

class TTextProgressMonitor : public TProgressMonitor {
public:
    void SetMax(long long n) override;
    // Updates only when n is a multiple of UpdateStep.
    void SetProgress(long long n) override;
    void SetFinal(long long n) override;
    void Reset() override;
    void SetMessage(const std::string& text) override { ShowMessage(text); }
    void SetStatusText(const std::string& text) override;
    void AppendStatus(const std::string& text) override { SetStatusText(FStatus + "    " + text); }

    long long Max() const { return FMax; }
    bool UnknownTotal() const { return FUnknownTotal; }
    const std::string& StatusText() const { return FStatus; }
    // "n records / max records    Elapsed: hh:mm:ss    Remaining: hh:mm:ss";
    // "> n" in place of an unknown total.
    std::string ProgressText(long long n, double now) const;
    // "%.0f %%" of n against Max; "" when Max is not above 0.
    std::string PercentText(long long n) const;

protected:
    virtual void ShowBar(long long position, long long max) {
        (void)position;
        (void)max;
    }
    virtual void ShowStatus(const std::string& text) { (void)text; }
    virtual void ShowPercent(const std::string& text) { (void)text; }
    virtual void ShowMessage(const std::string& text) { (void)text; }

private:
    void Position(long long n);
    long long FMax = -1;
    long long FBarMax = 0;
    bool FUnknownTotal = false;
    std::string FStatus;
};

// One line on a terminal that rewrites itself ("\r"), at most a few times a
// second; the final state stays on its line.
class TTerminalProgressMonitor : public TTextProgressMonitor {
public:
    explicit TTerminalProgressMonitor(std::FILE* out = stderr) : FOut(out) {}
    void SetProgress(long long n) override;
    void SetFinal(long long n) override;
    // Ends the line (when one is shown).
    void Finish();

protected:
    void ShowStatus(const std::string& text) override;

private:
    std::FILE* FOut;
    double FLastShown = -1e18;
    bool FLineOpen = false;
};

} // namespace velmora
