// Mail: a 50 MB attachment handed to a real SMTP server on loopback (STARTTLS, verified
// certificate), with the resident memory it costs beside the time; the recipient picker
// filled from 5,000 contacts.
#include "DataGenerator.h"

#include "EMailAddUnit.h"
#include "MailMessage.h"
#include "MarlevioMailList.h"
#include "SmtpTestServer.h"
#include "SmtpTransport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

const QDate BenchToday(2016, 3, 14);

// Resident memory of this process in kB.
long ResidentKb()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return 0;
}

double ProcessCpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Arg 0: the tests' aiosmtpd server; Arg 1: the sink, which reads in large blocks and
// keeps nothing, so the time is the program's own (encoding, TLS, the socket).
void SendLargeAttachment(benchmark::State& state)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Archiv.bin"));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the attachment");
      return;
    }
    QByteArray block(1024 * 1024, '\0');
    for (int i = 0; i < block.size(); ++i)
      block[i] = char((i * 7 + i / 251) & 0xFF);
    for (int mb = 0; mb < 50; ++mb)
      f.write(block);
  }
  TSmtpTestServer server(state.range(0) ? TSmtpTestServer::TMode::StartTlsSink : TSmtpTestServer::TMode::StartTls);
  if (server.Port() == 0) {
    state.SkipWithError(server.Failure().toStdString().c_str());
    return;
  }
  TMailDraft d;
  d.From = QStringLiteral("anna@example.org");
  d.FromName = QStringLiteral("Anna Berg");
  d.Subject = QStringLiteral("Archiv");
  d.Body = {QStringLiteral("Anbei das Archiv.")};
  d.Recipients = {QStringLiteral("Bernd#bernd@example.org")};
  d.Attachments = {file};
  long peakGrowth = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    const long before = ResidentKb();
    const TBuiltMail mail = BuildMailMessage(d, QDateTime::currentDateTime(), NewMailBoundary(), NewMessageId(d.From));
    const TSmtpResult r = SendSmtpMail(
        {QStringLiteral("localhost"), 25, server.CaFile(), server.ConnectTo(QStringLiteral("localhost"), 25)},
        {QStringLiteral("anna"), QStringLiteral("geheim")}, mail,
        [&](std::int64_t, std::int64_t) { peakGrowth = std::max(peakGrowth, ResidentKb() - before); });
    if (!r.Ok)
      state.SkipWithError(r.Error.toStdString().c_str());
  }
  state.counters["rss_growth_MB"] = double(peakGrowth) / 1024.0;
  // All of this process's threads: the encoding and TLS are ours, the server's are not.
  state.counters["our_cpu_s"] = ProcessCpuSeconds() - cpuBefore;
  state.SetLabel(state.range(0) ? "sink" : "aiosmtpd");
  const QStringList log = server.Log();
  if (log.isEmpty() || !log.last().startsWith(QStringLiteral("DATA ")))
    state.SkipWithError("the server received no message");
}

void PickerFill(benchmark::State& state)
{
  UseGeneratedDataFolder(TDataSetSize{1000, 5000, 100}, BenchToday);
  TFormEMailAdd form;
  for (auto _ : state)
    form.FormShow();
  form.FormClose();
  state.counters["items"] = form.ListBoxAdresses->count();
}

BENCHMARK(SendLargeAttachment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PickerFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  TStillClock clock(QDateTime(BenchToday, QTime(12, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
