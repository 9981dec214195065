object Form1: TFuzzForm
  Caption = 'unclosed
  Tag = $FFFFFFFFF
  object X: TNoSuchClass
  end
  Items = ( 1 2 )
  Coll = < item end >
