// The scripted conversation the benchmarks replay: statements, questions, exclamations, the
// engine's commands and lines with keywords, of many lengths up to the 75-character limit.
// None starts with Q or is BYE, so a replay never ends the conversation by accident.
#pragma once

namespace bench {

inline constexpr const char* kScriptLines[] = {
    "hello",
    "I feel sad today",
    "What is the meaning of life?",
    "My mother never listens to me when I talk about my work",
    "you are a machine!",
    "TIME",
    "I think my boss hates me, and I do not know what to do about it anymore",
    "why?",
    "Do you like dogs?",
    "my name is not important",
    "I dreamed about a red house on a hill",
    "DATE",
    "nobody understands me",
    "Are you listening to me?",
    "I am tired of everything, really tired of all of it",
    "yes",
    "no",
    "I hate computers",
    "tell me a story",
    "my father was a sailor and my brother is a cook",
    "What do you think about money?",
    "I love you",
    "ok",
    "sometimes I wonder whether anyone would notice if I just left town",
    "TIME AND DATE",
    "you are funny",
    "I can't sleep at night",
    "hi",
    "Is it going to rain tomorrow?",
    "I want a new car!",
    "my friends say I talk too much",
    "because I said so",
};

}  // namespace bench
