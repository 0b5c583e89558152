#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include "platform/SystemLibrary.h"

namespace platform::sphinx {

// Every pocketsphinx and sphinxbase function the decoder calls. Macros of the headers that stand for
// one of these (cmd_ln_float32_r and the like) must be spelt out with the function itself.
#define MARQETH_SPHINX_FUNCTIONS(F)                                                                          \
    F(cmd_ln_init)                                                                                           \
    F(cmd_ln_set_str_r)                                                                                      \
    F(cmd_ln_set_int_r)                                                                                      \
    F(cmd_ln_float_r)                                                                                        \
    F(cmd_ln_free_r)                                                                                         \
    F(ps_args)                                                                                               \
    F(ps_init)                                                                                               \
    F(ps_free)                                                                                               \
    F(ps_get_config)                                                                                         \
    F(ps_get_logmath)                                                                                        \
    F(ps_get_fe)                                                                                             \
    F(ps_get_feat)                                                                                           \
    F(ps_lookup_word)                                                                                        \
    F(ps_add_word)                                                                                           \
    F(ps_set_fsg)                                                                                            \
    F(ps_set_search)                                                                                         \
    F(ps_start_utt)                                                                                          \
    F(ps_process_raw)                                                                                        \
    F(ps_process_cep)                                                                                        \
    F(ps_get_in_speech)                                                                                      \
    F(ps_end_utt)                                                                                            \
    F(ps_get_hyp)                                                                                            \
    F(ps_get_n_frames)                                                                                       \
    F(ps_seg_iter)                                                                                           \
    F(ps_seg_next)                                                                                           \
    F(ps_seg_frames)                                                                                         \
    F(ps_seg_word)                                                                                           \
    F(jsgf_parse_string)                                                                                     \
    F(jsgf_get_public_rule)                                                                                  \
    F(jsgf_build_fsg)                                                                                        \
    F(jsgf_grammar_free)                                                                                     \
    F(fsg_model_free)                                                                                        \
    F(fe_get_output_size)                                                                                    \
    F(fe_start_utt)                                                                                          \
    F(fe_process_utt)                                                                                        \
    F(fe_end_utt)                                                                                            \
    F(fe_free_2d)                                                                                            \
    F(cmn_live_get)                                                                                          \
    F(cmn_live_set)

/** The recognizer's library functions, each as a pointer of the function's own type. */
struct SphinxLibrary
{
    MARQETH_SPHINX_FUNCTIONS(MARQETH_LIBRARY_FUNCTION)
};

/**
 * Loads pocketsphinx (which brings sphinxbase, BLAS, LAPACK and the Fortran run time) on the first
 * call, not when the program starts: nothing needs them until a decoder is made. Null when the
 * libraries cannot be loaded or lack a function; the reason goes to marqeth.recognizer. Thread-safe;
 * the libraries stay loaded.
 */
const SphinxLibrary* sphinxLibrary();

} // namespace platform::sphinx
