#pragma once

// The GL functions the OpenGL ES device calls, as one list: X(slot name, function
// pointer type). Every user expands it with its own X: the device's entry-point
// table declares one pointer per line, the name resolution fills each by its
// name, the call logger makes one recording function per line.

#include <GLES3/gl32.h>
// The extension header builds on the core one: it stays second.
#include <GLES2/gl2ext.h>

// Desktop-level functions that the ES headers do not declare.
typedef void(GL_APIENTRYP PFNGLPOLYGONMODEPROC)(GLenum face, GLenum mode);
typedef void(GL_APIENTRYP PFNGLCLEARDEPTHPROC)(double depth);
typedef void(GL_APIENTRYP PFNGLDRAWBUFFERPROC)(GLenum buffer);
typedef void(GL_APIENTRYP PFNGLCLEARBUFFERDATAPROC)(GLenum target, GLenum internalformat, GLenum format, GLenum type,
                                                    const void* data);
typedef void(GL_APIENTRYP PFNGLCLEARBUFFERSUBDATAPROC)(GLenum target, GLenum internalformat, GLintptr offset,
                                                       GLsizeiptr size, GLenum format, GLenum type, const void* data);
typedef void(GL_APIENTRYP PFNGLPATCHPARAMETERFVPROC)(GLenum pname, const GLfloat* values);
typedef void(GL_APIENTRYP PFNGLQUERYCOUNTERPROC)(GLuint id, GLenum target);
typedef void(GL_APIENTRYP PFNGLGETQUERYOBJECTUI64VPROC)(GLuint id, GLenum pname, GLuint64* params);

// Desktop-level enums that the ES headers do not define.
#define ROVED_GL_DESKTOP_ENUM(name, value) constexpr GLenum name = value;
ROVED_GL_DESKTOP_ENUM(GL_ALPHA16, 0x803E)
ROVED_GL_DESKTOP_ENUM(GL_COLOR_LOGIC_OP, 0x0BF2)
ROVED_GL_DESKTOP_ENUM(GL_LINE_SMOOTH, 0x0B20)
ROVED_GL_DESKTOP_ENUM(GL_BACK_LEFT, 0x0402)
ROVED_GL_DESKTOP_ENUM(GL_BACK_RIGHT, 0x0403)
ROVED_GL_DESKTOP_ENUM(GL_SCALED_RESOLVE_NICEST_EXT, 0x90BB)
ROVED_GL_DESKTOP_ENUM(GL_POLYGON_SMOOTH, 0x0B41)
ROVED_GL_DESKTOP_ENUM(GL_PRIMITIVE_RESTART, 0x8F9D)
ROVED_GL_DESKTOP_ENUM(GL_TEXTURE_CUBE_MAP_SEAMLESS, 0x884F)
ROVED_GL_DESKTOP_ENUM(GL_PROGRAM_POINT_SIZE, 0x8642)
ROVED_GL_DESKTOP_ENUM(GL_PARAMETER_BUFFER_ARB, 0x80EE)
ROVED_GL_DESKTOP_ENUM(GL_QUERY_BUFFER, 0x9192)
ROVED_GL_DESKTOP_ENUM(GL_TEXTURE_LOD_BIAS, 0x8501)
ROVED_GL_DESKTOP_ENUM(GL_VIRTUAL_PAGE_SIZE_X_ARB, 0x9195)
ROVED_GL_DESKTOP_ENUM(GL_VIRTUAL_PAGE_SIZE_Y_ARB, 0x9196)
ROVED_GL_DESKTOP_ENUM(GL_TEXTURE_SPARSE_ARB, 0x91A6)
ROVED_GL_DESKTOP_ENUM(GL_STEREO, 0x0C33)
ROVED_GL_DESKTOP_ENUM(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, 0x8E70)
ROVED_GL_DESKTOP_ENUM(GL_POLYGON_MODE_LINE, 0x1B01)
ROVED_GL_DESKTOP_ENUM(GL_POLYGON_MODE_FILL, 0x1B02)
#undef ROVED_GL_DESKTOP_ENUM

// The core names, each resolved unconditionally, in the order they are resolved.
#define ROVED_GL_CORE_ENTRY_POINTS(X)                                                                                  \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC)                                                                         \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC)                                                         \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                                                                 \
    X(glColorMask, PFNGLCOLORMASKPROC)                                                                                 \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC)                                                                                 \
    X(glDepthMask, PFNGLDEPTHMASKPROC)                                                                                 \
    X(glFrontFace, PFNGLFRONTFACEPROC)                                                                                 \
    X(glCullFace, PFNGLCULLFACEPROC)                                                                                   \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                                                                         \
    X(glPolygonMode, PFNGLPOLYGONMODEPROC)                                                                             \
    X(glScissor, PFNGLSCISSORPROC)                                                                                     \
    X(glViewport, PFNGLVIEWPORTPROC)                                                                                   \
    X(glStencilFunc, PFNGLSTENCILFUNCPROC)                                                                             \
    X(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC)                                                             \
    X(glStencilMask, PFNGLSTENCILMASKPROC)                                                                             \
    X(glStencilOp, PFNGLSTENCILOPPROC)                                                                                 \
    X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC)                                                                 \
    X(glEnable, PFNGLENABLEPROC)                                                                                       \
    X(glDisable, PFNGLDISABLEPROC)                                                                                     \
    X(glIsEnabled, PFNGLISENABLEDPROC)                                                                                 \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC)                                                                             \
    X(glFinish, PFNGLFINISHPROC)                                                                                       \
    X(glFlush, PFNGLFLUSHPROC)                                                                                         \
    X(glGetError, PFNGLGETERRORPROC)                                                                                   \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC)                                                                             \
    X(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC)                                                                         \
    X(glGetString, PFNGLGETSTRINGPROC)                                                                                 \
    X(glGetStringi, PFNGLGETSTRINGIPROC)                                                                               \
    X(glGetInternalformativ, PFNGLGETINTERNALFORMATIVPROC)                                                             \
    X(glGetShaderPrecisionFormat, PFNGLGETSHADERPRECISIONFORMATPROC)                                                   \
    X(glGetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC)                                                                 \
    X(glGetVertexAttribfv, PFNGLGETVERTEXATTRIBFVPROC)                                                                 \
    X(glGetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC)                                                                 \
    X(glGetVertexAttribPointerv, PFNGLGETVERTEXATTRIBPOINTERVPROC)                                                     \
    X(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC)                             \
    X(glCreateShader, PFNGLCREATESHADERPROC)                                                                           \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                                                                           \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                                                                         \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                                                                           \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                                                                             \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                                                                   \
    X(glGetShaderSource, PFNGLGETSHADERSOURCEPROC)                                                                     \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                                                         \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                                                         \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                                                                               \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                                                                             \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                                                                           \
    X(glValidateProgram, PFNGLVALIDATEPROGRAMPROC)                                                                     \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                                                           \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                                                 \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                                                               \
    X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC)                                                                     \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                                                                   \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC)                                                                 \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                                               \
    X(glGetUniformiv, PFNGLGETUNIFORMIVPROC)                                                                           \
    X(glGetUniformfv, PFNGLGETUNIFORMFVPROC)                                                                           \
    X(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC)                                                 \
    X(glGetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC)                                                             \
    X(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC)                                                           \
    X(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC)                                                     \
    X(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC)                                                 \
    X(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC)                                                             \
    X(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC)                                                                   \
    X(glProgramBinary, PFNGLPROGRAMBINARYPROC)                                                                         \
    X(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC)                                                                 \
    X(glGetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC)                                                         \
    X(glGetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC)                                                       \
    X(glGetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC)                                                           \
    X(glUniform1fv, PFNGLUNIFORM1FVPROC)                                                                               \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                                                                                 \
    X(glUniform1iv, PFNGLUNIFORM1IVPROC)                                                                               \
    X(glUniform2fv, PFNGLUNIFORM2FVPROC)                                                                               \
    X(glUniform2iv, PFNGLUNIFORM2IVPROC)                                                                               \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC)                                                                               \
    X(glUniform3iv, PFNGLUNIFORM3IVPROC)                                                                               \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC)                                                                               \
    X(glUniform4iv, PFNGLUNIFORM4IVPROC)                                                                               \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                                                                   \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                                                                   \
    X(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC)                                                                 \
    X(glProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC)                                                                 \
    X(glProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC)                                                               \
    X(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC)                                                                 \
    X(glProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC)                                                                 \
    X(glProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC)                                                               \
    X(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC)                                                                 \
    X(glProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC)                                                                 \
    X(glProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC)                                                               \
    X(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC)                                                                 \
    X(glProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC)                                                                 \
    X(glProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC)                                                               \
    X(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC)                                                     \
    X(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC)                                                     \
    X(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC)                                                     \
    X(glProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC)                                                 \
    X(glProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC)                                                 \
    X(glProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC)                                                 \
    X(glProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC)                                                 \
    X(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC)                                                 \
    X(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC)                                                 \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC)                                                                               \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)                                                             \
    X(glDrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC)                                                               \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC)                                                                           \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)                                                         \
    X(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC)                                                       \
    X(glDrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC)                                     \
    X(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC)                                                                     \
    X(glDispatchComputeIndirect, PFNGLDISPATCHCOMPUTEINDIRECTPROC)                                                     \
    X(glMemoryBarrier, PFNGLMEMORYBARRIERPROC)                                                                         \
    X(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC)                                                                   \
    X(glClear, PFNGLCLEARPROC)                                                                                         \
    X(glClearColor, PFNGLCLEARCOLORPROC)                                                                               \
    X(glClearDepthf, PFNGLCLEARDEPTHFPROC)                                                                             \
    X(glClearDepth, PFNGLCLEARDEPTHPROC)                                                                               \
    X(glClearStencil, PFNGLCLEARSTENCILPROC)                                                                           \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                                                                     \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                                                               \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                                                                     \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                                                                     \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)                                                       \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)                                                     \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                                                           \
    X(glFramebufferTextureLayer, PFNGLFRAMEBUFFERTEXTURELAYERPROC)                                                     \
    X(glFramebufferTexture, PFNGLFRAMEBUFFERTEXTUREPROC)                                                               \
    X(glDrawBuffer, PFNGLDRAWBUFFERPROC)                                                                               \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)                                                                             \
    X(glReadBuffer, PFNGLREADBUFFERPROC)                                                                               \
    X(glReadPixels, PFNGLREADPIXELSPROC)                                                                               \
    X(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC)                                                         \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                                                                   \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                                                             \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                                                                   \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                                                             \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC)                                       \
    X(glGenTextures, PFNGLGENTEXTURESPROC)                                                                             \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                                                       \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                                                         \
    X(glBindTexture, PFNGLBINDTEXTUREPROC)                                                                             \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                                                               \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC)                                                                               \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                                                         \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC)                                                                         \
    X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC)                                                                           \
    X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC)                                                                           \
    X(glTexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC)                                                     \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)                                                           \
    X(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC)                                                     \
    X(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC)                                                     \
    X(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC)                                                                       \
    X(glCopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC)                                                                 \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                                                         \
    X(glTexParameteriv, PFNGLTEXPARAMETERIVPROC)                                                                       \
    X(glTexParameterf, PFNGLTEXPARAMETERFPROC)                                                                         \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                                                                       \
    X(glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC)                                                                   \
    X(glGenSamplers, PFNGLGENSAMPLERSPROC)                                                                             \
    X(glDeleteSamplers, PFNGLDELETESAMPLERSPROC)                                                                       \
    X(glBindSampler, PFNGLBINDSAMPLERPROC)                                                                             \
    X(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC)                                                                 \
    X(glGenBuffers, PFNGLGENBUFFERSPROC)                                                                               \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                                                         \
    X(glBindBuffer, PFNGLBINDBUFFERPROC)                                                                               \
    X(glBindBufferBase, PFNGLBINDBUFFERBASEPROC)                                                                       \
    X(glBufferData, PFNGLBUFFERDATAPROC)                                                                               \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                                                         \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC)                                                                       \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC)                                                                             \
    X(glFlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC)                                                       \
    X(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC)                                                                 \
    X(glClearBufferData, PFNGLCLEARBUFFERDATAPROC)                                                                     \
    X(glClearBufferSubData, PFNGLCLEARBUFFERSUBDATAPROC)                                                               \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                                                                     \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                                                               \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                                                     \
    X(glIsVertexArray, PFNGLISVERTEXARRAYPROC)                                                                         \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                                                             \
    X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC)                                                           \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                                                     \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)                                                   \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                                                                       \
    X(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC)                                                         \
    X(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC)                                                   \
    X(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC)                                                         \
    X(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC)                                                       \
    X(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC)                                                           \
    X(glPatchParameteri, PFNGLPATCHPARAMETERIPROC)                                                                     \
    X(glPatchParameterfv, PFNGLPATCHPARAMETERFVPROC)                                                                   \
    X(glGenQueries, PFNGLGENQUERIESPROC)                                                                               \
    X(glDeleteQueries, PFNGLDELETEQUERIESPROC)                                                                         \
    X(glQueryCounter, PFNGLQUERYCOUNTERPROC)                                                                           \
    X(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VPROC)                                                             \
    X(glFenceSync, PFNGLFENCESYNCPROC)                                                                                 \
    X(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                                                                       \
    X(glDeleteSync, PFNGLDELETESYNCPROC)

// Slots filled only through other names (suffixed or extension forms).
#define ROVED_GL_OPTIONAL_ENTRY_POINTS(X)                                                                              \
    X(glBufferStorage, PFNGLBUFFERSTORAGEEXTPROC)                                                                      \
    X(glFramebufferTexture2DMultisample, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC)                                  \
    X(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC)                               \
    X(glBlendBarrier, PFNGLBLENDBARRIERPROC)                                                                           \
    X(glTexPageCommitment, PFNGLTEXPAGECOMMITMENTEXTPROC)                                                              \
    X(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLPROC)                                                             \
    X(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKPROC)                                                           \
    X(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTPROC)                                                               \
    X(glObjectLabel, PFNGLOBJECTLABELPROC)                                                                             \
    X(glGetObjectLabel, PFNGLGETOBJECTLABELPROC)                                                                       \
    X(glPushDebugGroup, PFNGLPUSHDEBUGGROUPPROC)                                                                       \
    X(glPopDebugGroup, PFNGLPOPDEBUGGROUPPROC)                                                                         \
    X(glLabelObjectEXT, PFNGLLABELOBJECTEXTPROC)                                                                       \
    X(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC)                                                                 \
    X(glPushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC)                                                               \
    X(glPopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC)

#define ROVED_GL_ENTRY_POINTS(X) ROVED_GL_CORE_ENTRY_POINTS(X) ROVED_GL_OPTIONAL_ENTRY_POINTS(X)
