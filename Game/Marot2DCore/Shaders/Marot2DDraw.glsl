// The drawing program of every Marot2D material. The material slot picks the
// variant with these defines: M2D_PREMULTIPLIED (the texture's colours are
// premultiplied by alpha), M2D_CLIPPED (a mask channel hides what no clip shape
// covers), M2D_OPTION_MATRIX (a colour matrix mixed in by _OptionFloat1, with
// _OptionFloat2 - 0.5 added) and M2D_OPTION_TEXTURE (colours times an option
// texture). The output is premultiplied by alpha; the material's blend state
// makes it normal, additive or multiplied.

#ifdef VERTEX
M2D_ATTRIBUTE highp vec4 _glesVertex;
M2D_ATTRIBUTE lowp vec4 _glesColor;
M2D_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
M2D_VARYING lowp vec4 color;
M2D_VARYING highp vec2 uv;
#ifdef M2D_CLIPPED
uniform highp mat4 _ClipMatrix;
M2D_VARYING highp vec2 clipUV;
#endif
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    color = _glesColor;
    uv = _glesMultiTexCoord0.xy;
#ifdef M2D_CLIPPED
    clipUV = (_ClipMatrix * vec4(_glesVertex.xy, 0.0, 1.0)).xy;
#endif
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
M2D_VARYING lowp vec4 color;
M2D_VARYING highp vec2 uv;
#ifdef M2D_CLIPPED
uniform lowp sampler2D _ClipTex;
uniform lowp vec4 _ChannelColor;
M2D_VARYING highp vec2 clipUV;
#endif
#ifdef M2D_OPTION_MATRIX
uniform highp mat4 _OptionMatrix;
uniform mediump float _OptionFloat1;
uniform mediump float _OptionFloat2;
#endif
#ifdef M2D_OPTION_TEXTURE
uniform lowp sampler2D _OptionTex;
#endif
void main()
{
    mediump vec4 texel = M2D_TEXTURE(_MainTex, uv);
#ifdef M2D_PREMULTIPLIED
    mediump vec3 straight = texel.a > 0.0 ? texel.rgb / texel.a : texel.rgb;
#else
    mediump vec3 straight = texel.rgb;
#endif
    straight *= color.rgb;
#ifdef M2D_OPTION_MATRIX
    mediump vec3 mapped = (_OptionMatrix * vec4(straight, 1.0)).rgb;
    straight = mix(straight, mapped, _OptionFloat1) + (_OptionFloat2 - 0.5);
#endif
#ifdef M2D_OPTION_TEXTURE
    straight *= M2D_TEXTURE(_OptionTex, uv).rgb;
#endif
    mediump float alpha = texel.a * color.a;
#ifdef M2D_CLIPPED
    alpha *= 1.0 - dot(M2D_TEXTURE(_ClipTex, clipUV), _ChannelColor);
#endif
    M2D_OUTPUT = vec4(straight * alpha, alpha);
}
#endif
