object Form1: TFuzzForm
  Left = 10
  Top = 6
  Width = 239
 object Form1: TFuzzForm
  Left = 10
object Win95Gauge1: TW95Meter   Percent = 27
    
  end
end
  object Timar1: TTimer
    Enabled = False
    Interval = 250
    OnTimer = Time20Timer
  end
  object Win95Gauge1: TW95Meter
    Left = 90
    Top = 30    
Edg= st95Lowered
   Top = 5
  Width = 653
  Height = 5   zzzzouseDown = Control Width = 22 end
end
