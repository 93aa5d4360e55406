/*
 * Runs the host's request loop: the request watch starts, a Hello goes out, then each request is
 * read through RequestSource and answered through Answers until endProcess ends the process. A
 * TestScript sets a flag so that the next Call's Result is followed by one TestReport. A request
 * that cannot be read, or that this host does not take, goes to refuse(), which answers Refused
 * and exits.
 */
#include "host/server.h"

#include <memory>
#include <string>

#include "host/answers.h"
#include "host/engine_call.h"
#include "host/process_end.h"
#include "host/request_source.h"
#include "host/test_requests.h"
#include "host/wire.h"

namespace rvx::host {
namespace {

class Server {
public:
    // answers_ is built on answerPipe_, which is declared before it and so is already constructed
    // at this point.
    Server(PipeEnd requests, PipeEnd answers)
        : requests_(std::move(requests)), answerPipe_(std::move(answers)), answers_(answerPipe_) {}

    [[noreturn]] void run() {
        requests_.start();
        greet();
        // Set by an accepted TestScript and cleared after the next Call's report, so each script
        // yields one TestReport.
        bool reportAfterCall = false;
        for (;;) {
            Kind kind;
            std::string_view payload;
            std::string problem;
            if (!requests_.next(kind, payload, problem)) {
                refuse(problem);
            }
            // When this build does not take test requests, a TestScript falls through to the last
            // branch and is refused like any unknown kind.
            if (kind == Kind::TestScript && testRequestsAccepted()) {
                if (!applyTestScript(payload)) {
                    refuse("a TestScript that is not a script");
                }
                reportAfterCall = true;
            } else if (kind == Kind::Call) {
                call(payload);
                if (reportAfterCall) {
                    answers_.frame(Kind::TestReport, testReport());
                    reportAfterCall = false;
                }
                // call() only adds the Result frame, so the TestReport added above comes after it,
                // and both go out in this single send().
                answers_.send();
            } else {
                refuse("a request of kind " + std::to_string(static_cast<unsigned>(kind)) +
                       ", which this host does not take");
            }
        }
    }

private:
    void greet() {
        std::string hello;
        // The pointer width in bits, for example 64 on a 64-bit build. Together with the features
        // word, the payload is 8 bytes, which is exactly the Hello limit.
        appendU32(hello, static_cast<std::uint32_t>(sizeof(void*) * 8));
        appendU32(hello, testRequestsAccepted() ? std::uint32_t{kFeatureTestRequests} : 0u);
        answers_.frame(Kind::Hello, hello);
        answers_.send();
    }

    void call(std::string_view payload) {
        CallRequest request;
        if (const std::string problem = readCall(payload, request); !problem.empty()) {
            refuse(problem);
        }
        CallOutcome outcome;
        if (request.operation->arguments & kStream) {
            CaptureStreamBuf buffer(answers_);
            std::ostream stream(&buffer);
            outcome = runCall(request, &stream);
            // finish() runs before the Result frame is added, so the stream's Text and Flush
            // frames come before the Result.
            buffer.finish();
        } else {
            outcome = runCall(request, nullptr);
        }
        std::string result;
        appendI32(result, outcome.result);
        appendI32(result, outcome.page);
        result += outcome.record;
        answers_.frame(Kind::Result, result);
    }

    // Answers Refused with the reason and ends: the host does not guess
    // what a request it cannot read might have meant.
    [[noreturn]] void refuse(std::string why) {
        why = "rvxhost refused " + why;
        if (why.size() > kMaxRefusalBytes) {
            why.resize(kMaxRefusalBytes);
        }
        answers_.frame(Kind::Refused, why);
        answers_.send();
        endProcess(kExitRefused);
    }

    RequestSource requests_;
    PipeEnd answerPipe_;
    Answers answers_;
};

}  // namespace

void serve(PipeEnd requests, PipeEnd answers) {
    // Lives until the process ends, which only endProcess does.
    static Server server(std::move(requests), std::move(answers));
    server.run();
}

}  // namespace rvx::host
