object Form1: TFuzzForm
  Left = 10
  Top = 5
  Width = 280
  Height = 60
  Caption = 'It''s'#32#$41 +
    ' ok'
  Color = clBtnFace
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  Font.Style = [fsBold]
  object Timer1: TTimer
    Enabled = False
    Interval = 250
    OnTimer = Timer1Timer
  end
  object Win95Gauge1: TW95Meter
    Left = 25
    Top = 30
    EdgeStyle = st95Lowered
    SegmentColor = clNavy
    Percent = 45
    OnMouseDown = ControlMouseDown
  end
end
