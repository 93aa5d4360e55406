#ifndef RUZ_BASE_STDFLOWS_H
#define RUZ_BASE_STDFLOWS_H

#include "ruz/base/fileflow.h"
#include "ruz/base/textfilter.h"

namespace RUZ {

/// @name Standard flows
/// Flows over the process's standard streams, and text readers and writers
/// over them in all three widths.
///
/// The standard-flows module creates them when the frame starts the modules,
/// before the program's main function, and deletes them when it stops the
/// modules, after the main function has returned; outside that time every
/// pointer is null. Programs use the objects and never delete them.
///
/// The flows borrow the runtime's stdin, stdout and stderr as they are and
/// leave them open. The three readers share stdinFlow but each reads ahead on
/// its own: a read through one takes up to 16384 units of standard input that
/// the others never see. The writers keep no data; what they write waits in
/// the runtime's stream buffers, which the runtime flushes when the process
/// ends. On Windows the runtime's standard streams start in text mode, which
/// turns each line feed written into a carriage return and a line feed, and
/// on reading drops the carriage return of such pairs and ends the input at
/// byte 0x1A; a program that needs the exact bytes, and every program that
/// moves 16- or 32-bit units, puts them in binary mode (_setmode) first.
///@{
extern FileIFlow* stdinFlow;                        ///< Reads the runtime's stdin.
extern FileOFlow* stdoutFlow;                       ///< Writes the runtime's stdout.
extern FileOFlow* stderrFlow;                       ///< Writes the runtime's stderr.
extern TextReader<char>* stdinReader8;              ///< Reads 8-bit text from stdinFlow.
extern TextReader<unsigned short>* stdinReader16;   ///< Reads 16-bit text from stdinFlow.
extern TextReader<ULong>* stdinReader32;            ///< Reads 32-bit text from stdinFlow.
extern TextWriter<char>* stdoutWriter8;             ///< Writes 8-bit text to stdoutFlow.
extern TextWriter<unsigned short>* stdoutWriter16;  ///< Writes 16-bit text to stdoutFlow.
extern TextWriter<ULong>* stdoutWriter32;           ///< Writes 32-bit text to stdoutFlow.
extern TextWriter<char>* stderrWriter8;             ///< Writes 8-bit text to stderrFlow.
extern TextWriter<unsigned short>* stderrWriter16;  ///< Writes 16-bit text to stderrFlow.
extern TextWriter<ULong>* stderrWriter32;           ///< Writes 32-bit text to stderrFlow.
///@}

/// The module's callback in the frame's module table: creates the standard
/// flows for true, destroys them for false, and answers true either way.
///
/// Programs call none of these three; the frame calls the callback.
bool standardFlowsModule(bool start);
/// Creates the twelve objects in pointer order, flows first, setting each
/// pointer as soon as its object exists.
/// @throws std::bad_alloc when memory runs out; the objects made so far
///         stay, and destroyStandardFlows deletes them.
void createStandardFlows();
/// Deletes every object that exists, readers and writers before their flows,
/// and sets its pointer back to null. The runtime's streams stay open and
/// are not flushed here.
void destroyStandardFlows();

}  // namespace RUZ

#endif
